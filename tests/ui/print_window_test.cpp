// The Print dialog of the real window: the fields at opening, the plot area
// dragged on the canvas with Window, Print to a PDF file, Esc.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "support/window_fixture.h"
#include "ui/app/canvas_widget.h"
#include "ui/dialogs/print_dialog.h"

namespace tavorin {
namespace {

// Drives the print dialog together with the canvas it takes its plot area from. The helpers turn
// drawing coordinates into canvas pixels and send a press, move and release straight to the
// canvas, so a test can state a drag in drawing units. The dialog hides while the area is picked
// and comes back, with its fields filled, at the release. The test opens it twice: once to print
// to a file, once to be refused and closed.
class PrintWindow : public test::WindowTest {
 protected:
  QPoint At(double x, double y) {
    // The mapping is fetched at each call, so the pixels follow whatever view is current.
    const CanvasMapping m = S().Mapping();
    return QPoint(m.WorldToCanvasX(x), m.WorldToCanvasY(y));
  }
  // `button` is the one that caused the event and `held` those still down after it: a press has
  // the left button in both, a release only in `button`, a drag move only in `held`.
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    CanvasWidget* c = window->Canvas();
    QMouseEvent e(type, QPointF(p), QPointF(c->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(c, &e);
  }
  // Press at one corner, move, release at the other.
  void DragOnCanvas(double x1, double y1, double x2, double y2) {
    // A move with no button down brings the cursor to the first corner before the press, as a real
    // mouse would.
    Mouse(QEvent::MouseMove, At(x1, y1), Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, At(x1, y1), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(x2, y2), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(x2, y2), Qt::LeftButton, Qt::NoButton);
  }
  QString Field(const char* name) { return window->Print()->findChild<QLineEdit*>(name)->text(); }
};

TEST_F(PrintWindow, WindowPickThenPrintToPdf) {
  TCadLine l = S().drawing.NewLine();
  l.X1 = 100, l.Y1 = 100, l.X2 = 200, l.Y2 = 100;
  S().drawing.AddLine(l);
  S().RedrawDrawing(true);

  window->Action("print")->trigger();
  // The same dialog serves both openings below, so this pointer and `scale` stay in use after it
  // has been hidden.
  PrintDialog* dialog = window->Print();
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->findChild<QLineEdit*>("EditPrinterName")->text(), "PDF file");
  auto* scale = dialog->findChild<QComboBox*>("ComboBoxScalePrinting");
  EXPECT_EQ(scale->currentText(), "1000");
  EXPECT_EQ(scale->count(), 42);
  EXPECT_EQ(Field("EditPlotAreaToX"), "1000.000");
  scale->setCurrentText("500");

  // Window hides the dialog and makes the pick the current command; the drag that follows is then
  // taken as the plot area.
  dialog->findChild<QPushButton*>("SpeedButton2")->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(S().command.CurrentCommand, "print:window");
  DragOnCanvas(50, 300, 250, 20);
  ASSERT_TRUE(dialog->isVisible());
  // From is the corner pressed and To the corner released, without sorting: FromY is 300 and ToY
  // is 20.
  EXPECT_EQ(Field("EditPlotAreaFromX"), "50.000");
  EXPECT_EQ(Field("EditPlotAreaFromY"), "300.000");
  EXPECT_EQ(Field("EditPlotAreaToX"), "250.000");
  EXPECT_EQ(Field("EditPlotAreaToY"), "20.000");
  EXPECT_EQ(scale->currentText(), "500");  // the pick keeps what was typed

  const std::string pdf = dir.File("sheet.pdf");
  // Printing to the PDF printer asks for a file name, so the path must be queued before the click.
  files.push_back(pdf);
  dialog->findChild<QPushButton*>("SpeedButtonPrint")->click();
  EXPECT_EQ(dialogs.back().Filter, "PDF file|*.pdf");
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_GT(QFileInfo(QString::fromStdString(pdf)).size(), 0);
  EXPECT_TRUE(Memo().contains(QString::fromStdString("print : the drawing is printed on  " + pdf)));
  // The box holds the denominator and the session the ratio: 500 becomes 1/500 = 0.002.
  EXPECT_DOUBLE_EQ(S().print.PrintScale, 1.0 / 500);
  EXPECT_EQ(S().print.PlotToY, 20);

  // A bad scale stops Print with its message; Esc closes the dialog.
  window->Action("print")->trigger();
  scale->setCurrentText("abc");
  dialog->findChild<QPushButton*>("SpeedButtonPrint")->click();
  EXPECT_EQ(messages.back(), "Check value of scale");
  ASSERT_TRUE(dialog->isVisible());
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
}  // namespace tavorin
