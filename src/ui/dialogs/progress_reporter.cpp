/*
 * Feeds the done and total counts of running work into a modal bar that can cancel it. Begin
 * clears the last run, starts the clock and returns a callback bound to this object, so the
 * reporter must outlive that callback. The callback returns true to go on and false once Cancel
 * was pressed; End removes the bar.
 */
#include "ui/dialogs/progress_reporter.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>

namespace tavorin {

namespace {
constexpr int kSteps = 1000;

QString Verb(const QString& what) {
  if (what == "Import") return "Importing";
  if (what == "Export") return "Exporting";
  if (what == "Open") return "Opening";
  if (what == "Save") return "Saving";
  return what;
}
}  // namespace

ProgressReporter::ProgressReporter(QWidget* parent, int showAfterMs) : parent_(parent), showAfterMs_(showAfterMs) {}

ProgressReporter::~ProgressReporter() = default;

ProgressCallback ProgressReporter::Begin(const QString& what, const QString& file) {
  End();
  label_ = Verb(what) + "  " + QFileInfo(file).fileName();
  canceled_ = false;
  clock_.start();
  return [this](std::uint64_t done, std::uint64_t total) { return Report(done, total); };
}

void ProgressReporter::End() {
  if (dialog_) {
    dialog_->hide();
    dialog_.reset();
  }
}

bool ProgressReporter::Report(std::uint64_t done, std::uint64_t total) {
  // A cancel sticks: later calls get false until Begin resets the flag.
  if (canceled_) return false;
  if (!dialog_) {
    if (clock_.elapsed() < showAfterMs_) {
      // Keep the window painted, but take no input before the bar is there.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      return true;
    }
    dialog_ = std::make_unique<QProgressDialog>(label_, "Cancel", 0, kSteps, parent_);
    dialog_->setObjectName("ProgressDialog");
    dialog_->setAccessibleName(label_);
    dialog_->setWindowTitle("Tavorin");
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(0);
    // By default the dialog resets and hides itself on reaching its maximum; with both switched
    // off it stays up at 1000 until End.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->show();
  }
  // With 300 of 1200 done the step is 300 * 1000 / 1200 = 250. A count above the total is capped
  // at 1000 steps, and a zero total gives 0 instead of a division by zero.
  const int step = total > 0 ? static_cast<int>(std::min<std::uint64_t>(done, total) * kSteps / total) : 0;
  if (step != dialog_->value()) dialog_->setValue(step);
  // The bar is modal: only its Cancel and the window's painting get through.
  QCoreApplication::processEvents();
  if (dialog_->wasCanceled()) canceled_ = true;
  return !canceled_;
}

}  // namespace tavorin
