// The Import and Export pages' buttons, files opened or dropped that are not
// drawings, and the long-work bracket that shows their progress.

#include <sys/stat.h>

#include "engine/session/session.h"

namespace tavorin {

namespace {

bool Exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

std::string ImportCanceledLine(const ImportReport& report) {
  return report.Messages.empty() ? std::string("Import canceled") : report.Messages.back();
}

}  // namespace

ProgressCallback Session::BeginLongWork(const std::string& what, const std::string& file) {
  longWork_ = true;
  redrawAfterLongWork_ = false;
  ui_.SetCursor(CursorShape::Hourglass);
  return ui_.BeginProgress(what, file);
}

void Session::EndLongWork() {
  ui_.EndProgress();
  ui_.SetCursor(CursorShape::Arrow);
  longWork_ = false;
  if (redrawAfterLongWork_) {
    redrawAfterLongWork_ = false;
    RedrawDrawing(true);
  }
}

void Session::SBImportDefaultClick() {
  importPage.Default();
  ui_.RefreshExchangePages();
}

void Session::SBExportDefaultClick() {
  exportPage.Default();
  ui_.RefreshExchangePages();
}

void Session::SBImportEntitiesClick() {
  const FormatRow* row = importPage.Row();
  if (!row || !row->Import) return;
  // Refused before the person picks a file the drawing cannot take.
  if (row->NeedsCoordinateSystem && !coordinateSystem_) {
    const std::string why = importPage.CoordinateNote();
    Say("import : " + why);
    importPage.SetResult(why);
    ui_.RefreshExchangePages();
    ui_.ShowMessage(why, "Import");
    return;
  }
  const std::optional<std::string> file = ui_.ChooseOpenFile(importPage.Dialog());
  if (!file) return;
  ImportFile(*row, *file, importPage.Options());
}

bool Session::ImportFile(const FormatRow& row, const std::string& file, const ExchangeOptions& options) {
  DropUnderConstruction();
  ImportReport report;
  // The import is one step: what it appends, the layers it adds and the selection it clears.
  EditStep step(*this, "import " + file);
  step.Record(Aspect::Flags).RecordLayers();
  {
    LongWorkScope work(*this, "Import", file);
    ExchangeOptions withProgress = options;
    if (work.Progress()) withProgress.Progress = *work.Progress();
    withProgress.System = coordinateSystem_;
    report = ImportForPage(drawing, row, file, withProgress);
  }
  step.Changed(!report.Cancelled && report.Count > 0);
  if (report.Cancelled) {
    Say(ImportCanceledLine(report));
  } else if (report.Count > 0) {
    AfterImport(row, report);
  } else {
    // The page deselected everything before reading: show it.
    RedrawDrawing(false);
    UpdateProperties();
  }
  if (!report.Cancelled)
    for (const std::string& line : report.Messages) Say(line);
  ShowImportResult(report);
  return !report.Cancelled && report.Count > 0;
}

void Session::AfterImport(const FormatRow& row, const ImportReport& report) {
  (void)report;
  if (canvas_) UpdateAllTextGeometry(drawing, *canvas_);
  // The view fits what is there now, drawn once.
  tavorin::ZoomExtended(drawing.CadPlan, drawing, CanvasWidth(), CanvasHeight(), Limits());
  RedrawDrawing(true);
  // A reader that creates layers leaves the first live layer current, as the manager does.
  if (row.CreatesLayers) {
    RefreshLayerChoice(drawing);
    ui_.RefreshDrawingWidgets();
  }
  UpdateProperties();
}

void Session::ImportIntoNewDrawing(const FormatRow& row, const std::string& path) {
  // Read beside the open drawing, which is replaced only by a read that was
  // not cancelled and found something.
  Drawing fresh;
  fresh.DefaultFillColor = settings.BackgroundColor;
  fresh.ResetProject();
  fresh.AddFirstLayer();
  ImportReport report;
  {
    LongWorkScope work(*this, "Import", path);
    ExchangeOptions options = OptionsForExtension(row);
    if (work.Progress()) options.Progress = *work.Progress();
    report = ImportForPage(fresh, row, path, options);
  }
  if (report.Cancelled || report.Count == 0) {
    if (report.Cancelled) Say(ImportCanceledLine(report));
    else
      for (const std::string& line : report.Messages) Say(line);
    ShowImportResult(report);
    return;
  }
  StartNewDrawing();
  drawing = std::move(fresh);
  drawing.DrawingModified = true;
  history.MarkUnsaved();
  ui_.RefreshDrawingWidgets();
  AfterImport(row, report);
  for (const std::string& line : report.Messages) Say(line);
  ShowImportResult(report);
}

void Session::ShowImportResult(const ImportReport& report) {
  importPage.SetResult(report.Cancelled ? ImportCanceledLine(report)
                                        : (report.Messages.empty() ? std::string() : report.Messages.back()));
  ui_.RefreshExchangePages();
}

ExchangeOptions Session::OptionsForExtension(const FormatRow& row) const {
  ExchangeOptions options;
  const FormatRow* shown = importPage.Row();
  if (row.UsesLayout && shown && shown->UsesLayout) {
    options = importPage.Options();
  } else {
    options.Separator = importPage.Options().Separator;
    options.PolygonsFromCodes = importPage.Option();
  }
  return options;
}

void Session::DropFile(const std::string& path) {
  const std::string extension = LowerExtension(path);
  if (extension == ".tvd") {
    MIOpenClick(path);
    return;
  }
  const FormatRow* row = formats.FindByExtension(extension, true);
  if (row && row->Import) {
    ImportFile(*row, path, OptionsForExtension(*row));
    return;
  }
  Say("drop : " + path + " can not be opened or imported");
  ui_.ShowMessage("Can not open or import  " + path + "\r\nFiles that can be dropped: " + ImportableExtensions(formats),
                  "Drop");
}

void Session::SBExportEntitiesClick() {
  const FormatRow* row = exportPage.Row();
  if (!row) return;
  const std::optional<std::string> file = ui_.ChooseSaveFile(exportPage.Dialog());
  if (!file) return;
  if (Exists(*file) && ui_.Confirm(ReplaceQuestion(*file), "Save", false) != Answer::Yes) return;
  PageExport result;
  {
    LongWorkScope work(*this, "Export", *file);
    ExchangeOptions options = exportPage.Options();
    if (work.Progress()) options.Progress = *work.Progress();
    options.System = coordinateSystem_;
    result = ExportForPage(drawing, *row, *file, options);
  }
  Say(result.Message);
  exportPage.SetResult(result.Message);
  ui_.RefreshExchangePages();
  // A file that could not be written is worth a box, not only a line.
  if (!result.Report.Written && !result.Report.Cancelled) ui_.ShowMessage(result.Message, "Export");
  // The picture writers draw the drawing for their own canvas: draw it again for ours.
  if (row->Family == "IMAGE") RedrawDrawing(true);
}

}  // namespace tavorin
