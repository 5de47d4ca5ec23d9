#pragma once
// Progress of long reads and writes in the window. The engine's callback
// lands here; once the work has run longer than a short delay a modal
// progress bar with the file name and Cancel appears, and the window keeps
// repainting meanwhile. Before that, only paint and timer events are
// handled, so no click or key can start anything in the middle of the work.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>

#include "engine/io/progress.h"

class QProgressDialog;
class QWidget;

namespace tavorin {

class ProgressReporter {
 public:
  // `showAfterMs`: how long the work runs before the bar appears.
  explicit ProgressReporter(QWidget* parent, int showAfterMs = 500);
  ~ProgressReporter();

  // Work on `file` begins ("Import", "Open", "Save", "Export").
  ProgressCallback Begin(const QString& what, const QString& file);
  // The work ended: the bar goes away.
  void End();
  // The bar while it is shown (tests press its Cancel).
  QProgressDialog* Dialog() const { return dialog_.get(); }

 private:
  bool Report(std::uint64_t done, std::uint64_t total);

  QWidget* parent_;
  int showAfterMs_;
  QString label_;
  QElapsedTimer clock_;
  std::unique_ptr<QProgressDialog> dialog_;
  bool canceled_ = false;
};

}  // namespace tavorin
