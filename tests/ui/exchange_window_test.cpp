// The Import and Export tabs of the real window, files opened and dropped,
// and the progress bar of long work, with the dialogs answered from a script.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <filesystem>

#include "engine/io/drawing_file.h"
#include "support/window_fixture.h"
#include "ui/app/canvas_widget.h"

namespace tavorin {
namespace {

class Exchange : public test::WindowTest {
 protected:
  // Two named points, a line and a circle.
  void FillDrawing() {
    // X grows by 10 and Y by 5, so P2 at 1010,2005,101 shows up a format that swaps or drops a
    // column. The line and the circle are there for formats that carry more than points.
    Drawing& d = S().drawing;
    for (int i = 0; i < 2; ++i) {
      TCadPoint p = d.NewPoint();
      p.Name = "P" + std::to_string(i + 1);
      p.X = 1000 + i * 10;
      p.Y = 2000 + i * 5;
      p.Z = 100 + i;
      d.AddPoint(p);
    }
    TCadLine l = d.NewLine();
    l.X2 = l.Y2 = 50;
    d.AddLine(l);
    TCadCircle c = d.NewCircle();
    c.Radius = 3;
    d.AddCircle(c);
    S().RedrawDrawing(true);
  }
  // Checks that the entry exists before choosing it, because a missing one would otherwise leave
  // the old choice standing. The assertions leave only this function, so the test itself goes on
  // after a failure.
  void Choose(const char* combo, const QString& text) {
    auto* c = Find<QComboBox>(combo);
    ASSERT_NE(c, nullptr) << combo;
    ASSERT_GE(c->findText(text), 0) << combo << " " << text.toStdString();
    c->setCurrentText(text);
  }
  QStringList Items(const char* combo) {
    QStringList out;
    auto* c = Find<QComboBox>(combo);
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
  // Plays both halves of a drop: the window has to accept the drag as it enters before the file is
  // let go. The mime data lives on the stack and outlasts both events, which only point to it.
  void Drop(const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
  }
};

// Checks the pages as they come up, after a change of family, after Default and after New. Lists
// are compared with their order where it matters to the user, otherwise by size.
TEST_F(Exchange, PagesShowTheirListsDefaultsAndNames) {
  EXPECT_EQ(Items("CBImportFrom"), (QStringList{"CSV", "TXT", "AUTODESK", "SOKKIA", "TOPCON", "LEICA", "GPX"}));
  EXPECT_EQ(Items("CBExportTo"),
            (QStringList{"CSV", "TXT", "SVG", "AUTODESK", "SOKKIA", "TOPCON", "LEICA", "GOOGLE", "IMAGE"}));
  EXPECT_EQ(Items("CBImportFormat").size(), 12);
  EXPECT_EQ(Find<QComboBox>("CBImportFormat")->currentText(), "Name X Y Z Code");
  EXPECT_EQ(Items("CBImportSeparator"), (QStringList{"space", ",", ";", "|", "#", "*", "&", "#"}));
  EXPECT_TRUE(Find<QComboBox>("CBImportSeparator")->isEnabled());

  Choose("CBImportSeparator", ";");
  // A change of family replaces the format list and picks that family's default, here the second
  // entry. The separator has no use for GSI, so it is disabled and goes from the semicolon chosen
  // above back to space.
  Choose("CBImportFrom", "LEICA");
  EXPECT_EQ(Items("CBImportFormat"), (QStringList{"GSI 8", "GSI 16"}));
  EXPECT_EQ(Find<QComboBox>("CBImportFormat")->currentText(), "GSI 16");
  EXPECT_FALSE(Find<QComboBox>("CBImportSeparator")->isEnabled());
  EXPECT_EQ(Find<QComboBox>("CBImportSeparator")->currentText(), "space");
  Choose("CBImportFrom", "CSV");
  // Choosing CSV by hand lists 14 formats, while the page lists 12 at the start and again after
  // Default below.
  EXPECT_EQ(Items("CBImportFormat").size(), 14);
  EXPECT_TRUE(Find<QComboBox>("CBImportSeparator")->isEnabled());
  Find<QCheckBox>("CBImportPolygonPointsSameCode")->setChecked(true);
  Find<QPushButton>("SBImportDefault")->click();
  EXPECT_EQ(Items("CBImportFormat").size(), 12);
  EXPECT_FALSE(Find<QCheckBox>("CBImportPolygonPointsSameCode")->isChecked());

  Choose("CBExportTo", "IMAGE");
  EXPECT_EQ(Items("CBExportFormat"), (QStringList{"BMP", "PNG", "JPG", "PNM", "XPM", "ICO"}));
  Find<QCheckBox>("CBExportSelectedEntities")->setChecked(true);
  // New presses both Default buttons.
  window->Action("new")->trigger();
  EXPECT_EQ(Find<QComboBox>("CBExportTo")->currentText(), "CSV");
  EXPECT_FALSE(Find<QCheckBox>("CBExportSelectedEntities")->isChecked());

  // Every control of both pages can be found by a screen reader.
  for (const char* name : {"CBImportFrom", "CBImportFormat", "CBImportSeparator", "CBImportPolygonPointsSameCode",
                           "SBImportEntities", "SBImportDefault", "CBExportTo", "CBExportFormat",
                           "CBExportSeparator", "CBExportSelectedEntities", "SBExportEntities", "SBExportDefault"}) {
    auto* w = Find<QWidget>(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_FALSE(w->accessibleName().isEmpty()) << name;
  }
  // The menu entries and the typed commands bring the pages to the front.
  EXPECT_TRUE(window->Action("import")->isEnabled());
  window->Action("import")->trigger();
  EXPECT_EQ(window->Tabs()->tabText(window->Tabs()->currentIndex()), "Import");
  Type("export");
  EXPECT_EQ(window->Tabs()->tabText(window->Tabs()->currentIndex()), "Export");
}

// One round of the test below. A null format means DXF, which goes by different names on the two
// pages; a null filter leaves the dialog's filter unchecked.
struct RoundTrip {
  const char* family;
  const char* format;
  const char* file;
  const char* filter;
};

TEST_F(Exchange, EveryReadableFormatGoesOutAndComesBackThroughThePages) {
  const RoundTrip cases[] = {
      {"CSV", "Name X Y Z Code", "p.csv", "CSV file|*.csv"},
      {"TXT", "Name Y X Z", "p.txt", "TEXT file|*.txt"},
      {"AUTODESK", nullptr, "p.dxf", nullptr},
      {"SOKKIA", "SDR 33", "p.sdr", "SOKKIA SDR 33|*.sdr"},
      {"TOPCON", "FC 4", "p.fc4", "TOPCON FC 4|*.fc4"},
      {"TOPCON", "GTS 7", "p.pnt", "TOPCON GTS 7|*.pnt"},
      {"LEICA", "GSI 8", "p8.gsi", "LEICA GSI 8|*.gsi"},
      {"LEICA", "GSI 16", "p16.gsi", "LEICA GSI 16|*.gsi"},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.file);
    // Each round starts from an empty drawing, so the counts below don't add up over the formats.
    window->Action("new")->trigger();
    FillDrawing();
    S().drawing.DrawingModified = false;
    const QString path = QString::fromStdString(dir.File(c.file));
    Choose("CBExportTo", c.family);
    // Export calls the format DXF 12, while the import dialog below is titled DXF (ascii), so the
    // table can't hold one name for both.
    Choose("CBExportFormat", c.format ? c.format : "DXF 12");
    files.push_back(path.toStdString());
    Find<QPushButton>("SBExportEntities")->click();
    ASSERT_TRUE(LastMemoLine().startsWith("Exported  ")) << LastMemoLine().toStdString();
    EXPECT_TRUE(LastMemoLine().endsWith(" entities to  " + path));
    if (c.filter) {
      EXPECT_EQ(dialogs.back().Filter, c.filter);
    }

    // Empties the drawing after the export; the points counted below can then only come from the
    // file.
    window->Action("new")->trigger();
    Choose("CBImportFrom", c.family);
    if (c.format) Choose("CBImportFormat", c.format);
    if (QString(c.family) == "TXT") Choose("CBImportFormat", "Name Y X Z");
    files.push_back(path.toStdString());
    Find<QPushButton>("SBImportEntities")->click();
    EXPECT_EQ(dialogs.back().Title, "Import " + (c.format ? std::string(c.format) : "DXF (ascii)") + " Format");
    // Only points are compared because they are what these formats have in common. Index 2 is P2,
    // at 1000 + 10 and 2000 + 5, and it also shows that Name Y X Z puts the columns back in their
    // places.
    EXPECT_EQ(S().drawing.PointCount(), 2u);
    EXPECT_EQ(S().drawing.CadPoints[2].X, 1010.0);
    EXPECT_EQ(S().drawing.CadPoints[2].Y, 2005.0);
    EXPECT_TRUE(LastMemoLine().startsWith("Imported  "));
    EXPECT_EQ(Find<QLabel>("LabelImportResult")->text(), LastMemoLine());
    EXPECT_TRUE(S().drawing.DrawingModified);
  }
}

// These formats have no way back in through the pages, so a memo line and a file that isn't empty
// have to do. The picture is read again because its size must follow the canvas.
TEST_F(Exchange, WriteOnlyFormatsAndThePictureAtTheCanvasSize) {
  FillDrawing();
  const struct {
    const char* family;
    const char* format;
    const char* file;
  } cases[] = {{"SVG", "SVG", "d.svg"},       {"TOPCON", "XML", "d.xml"}, {"TOPCON", "LANDXML", "l.xml"},
               {"GOOGLE", "KML 3D POINTS", "d.kml"}, {"IMAGE", "PNG", "d.png"}, {"IMAGE", "BMP", "d.bmp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Choose("CBExportTo", c.family);
    Choose("CBExportFormat", c.format);
    const std::string path = dir.File(c.file);
    files.push_back(path);
    Find<QPushButton>("SBExportEntities")->click();
    EXPECT_EQ(dialogs.back().Title, "Export " + std::string(c.format) + " Format");
    EXPECT_TRUE(LastMemoLine().startsWith("Exported  ")) << LastMemoLine().toStdString();
    EXPECT_GT(std::filesystem::file_size(path), 0u);
  }
  const QImage picture(QString::fromStdString(dir.File("d.png")));
  EXPECT_EQ(picture.size(), window->Canvas()->size());

  // Replacing asks first; No keeps the file.
  const auto before = std::filesystem::last_write_time(dir.File("d.png"));
  files.push_back(dir.File("d.bmp"));
  // The page still stands at IMAGE and BMP from the last round, whose file now exists. No answer
  // is queued, so the question gets the fixture's default No.
  Find<QPushButton>("SBExportEntities")->click();
  EXPECT_EQ(questions.back(), "Save|" + dir.File("d.bmp") + "  already exists,Do you want to replace it ?");
  EXPECT_EQ(std::filesystem::last_write_time(dir.File("d.png")), before);
}

TEST_F(Exchange, CancelDuringAnImportLeavesTheDrawingAsItWas) {
  FillDrawing();
  const std::string path = dir.File("many.csv");
  {
    std::string text;
    // The rows follow the page's default, Name X Y Z Code with spaces. There are 20000 of them so
    // that the import takes long enough to report its progress more than once.
    for (int i = 0; i < 20000; ++i) text += "N" + std::to_string(i) + " " + std::to_string(i) + " 5 1 C\r\n";
    test::WriteAll(path, text);
  }
  S().drawing.DrawingModified = false;
  int reports = 0;
  // The first report is answered with true, as 1 is less than 2, and the second with false. The
  // import is thus stopped part of the way through, after it has already read rows.
  progressAnswer = [&reports](std::uint64_t, std::uint64_t) { return ++reports < 2; };
  files.push_back(path);
  Find<QPushButton>("SBImportEntities")->click();
  EXPECT_EQ(LastMemoLine().toStdString(), "Import canceled, nothing was imported from  " + path);
  // Still the two points from FillDrawing: a cancelled import keeps none of the rows it had read.
  // The modified flag was cleared before, so it also shows that nothing was touched.
  EXPECT_EQ(S().drawing.PointCount(), 2u);
  EXPECT_FALSE(S().drawing.DrawingModified);
}

TEST_F(Exchange, TheProgressBarAppearsWithTheFileNameAndCancels) {
  // With a delay of 0 the first report already brings up the bar.
  ProgressReporter reporter(window.get(), 0);
  ProgressCallback report = reporter.Begin("Import", "/data/big survey.dxf");
  EXPECT_TRUE(report(10, 100));
  QProgressDialog* bar = reporter.Dialog();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  // The text is made from the verb and the file name; the folder is left out.
  EXPECT_EQ(bar->labelText(), "Importing  big survey.dxf");
  // A report of 10 out of 100 is shown as 100, so the bar has a scale of its own and doesn't hold
  // the raw count.
  EXPECT_EQ(bar->value(), 100);
  auto* cancel = bar->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  // The click by itself stops nothing. The work learns of it from the next report, which returns
  // false.
  cancel->click();
  EXPECT_FALSE(report(20, 100));
  reporter.End();
  EXPECT_EQ(reporter.Dialog(), nullptr);
  // Work shorter than the delay never shows a bar.
  ProgressReporter patient(window.get(), 60000);
  ProgressCallback quick = patient.Begin("Save", "/data/a.tvd");
  EXPECT_TRUE(quick(50, 100));
  EXPECT_EQ(patient.Dialog(), nullptr);
}

TEST_F(Exchange, FilesDroppedOrOpenedThatAreNotDrawings) {
  FillDrawing();
  // A DXF through File -> Open becomes a new untitled drawing with its layers.
  const std::string dxf = dir.File("site.dxf");
  // Written through the format itself and not the Export page, so files needs only the one entry
  // for the open dialog.
  ASSERT_TRUE(S().formats.FindById("dxf")->Export(S().drawing, dxf, ExchangeOptions{}).Written);
  S().drawing.DrawingModified = false;
  files.push_back(dxf);
  window->Action("open")->trigger();
  EXPECT_TRUE(window->windowTitle().startsWith("drawing"));
  EXPECT_EQ(S().drawing.PointCount(), 2u);
  EXPECT_EQ(S().drawing.LineCount(), 1u);
  EXPECT_EQ(dialogs.back().Title, "Open");

  // A GSI file dropped on the window is imported into it.
  const std::string gsi = dir.File("job.gsi");
  ASSERT_TRUE(S().formats.FindById("gsi16")->Export(S().drawing, gsi, ExchangeOptions{}).Written);
  Drop(QString::fromStdString(gsi));
  // A dropped import adds to the open drawing: 2 points were there and 2 come in. Opening the DXF
  // above replaced the contents instead.
  EXPECT_EQ(S().drawing.PointCount(), 4u);
  EXPECT_EQ(LastMemoLine().toStdString(), "Imported  2 entities from  " + gsi);

  // Anything else is refused by name.
  Drop(QString::fromStdString(dir.File("photo.jpeg")));
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("photo.jpeg"), std::string::npos);
  EXPECT_EQ(S().drawing.PointCount(), 4u);

  // A drawing is opened as File -> Open does.
  const std::string tvd = dir.File("kept.tvd");
  ASSERT_TRUE(WriteDrawing(tvd, S().drawing).Ok);
  S().drawing.DrawingModified = false;
  // Clears the session first, so the 4 points found after the drop were read from the file.
  window->Action("new")->trigger();
  Drop(QString::fromStdString(tvd));
  // A drawing keeps its path in the title, unlike the DXF above, which became untitled.
  EXPECT_TRUE(window->windowTitle().startsWith(QString::fromStdString(tvd)));
  EXPECT_EQ(S().drawing.PointCount(), 4u);
}

}  // namespace
}  // namespace tavorin
