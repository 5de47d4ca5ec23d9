// The drawing's coordinate system: chosen on the Project tab, kept in the .prj
// beside the drawing file, used by the exchange pages and the status bar.

#include <algorithm>

#include "engine/crs/prj_file.h"
#include "engine/model/numbers.h"
#include "engine/session/session.h"

namespace tavorin {

std::vector<CoordinateSystemEntry> Session::SearchCoordinateSystems(const std::string& query) const {
  // The namespace is spelled out because the plain name would find this member, which hides the
  // free function.
  return tavorin::SearchCoordinateSystems(query, 200);
}

// A definition that gives no system leaves the present one untouched and adds no history step; the
// user is told why.
bool Session::ChooseCoordinateSystem(const std::string& definition) {
  std::string error;
  std::optional<CoordinateSystem> system = CoordinateSystemFrom(definition, &error);
  if (!system) {
    Say("project : " + definition + " is no coordinate system");
    ui_.ShowMessage("No coordinate system could be made of \"" + definition + "\": " + error, "Project");
    return false;
  }
  ChangeCoordinateSystem(std::move(system));
  Say("project : coordinate system " + coordinateSystem_->Label());
  return true;
}

void Session::ClearCoordinateSystem() {
  // Without a system to remove there is no change, so no empty step enters the history and the
  // drawing is not marked modified.
  if (!coordinateSystem_) return;
  ChangeCoordinateSystem(std::nullopt);
  Say("project : no coordinate system");
}

void Session::ChangeCoordinateSystem(std::optional<CoordinateSystem> system) {
  // Kept with the drawing: the next save writes it beside the file. One step
  // of the history, so that the modified flag follows it through Undo.
  EditStep step(*this, "coordinate system");
  // Recorded before SetDrawingCoordinateSystem overwrites the plan's WKT; later, the step would
  // hold the new text and Undo could not bring back the old one.
  step.RecordPlan();
  drawing.DrawingModified = true;
  SetDrawingCoordinateSystem(std::move(system));
}

// Brings coordinateSystem_ back in line with the plan's WKT, which Undo and Redo exchange as plain
// text without touching the session's object.
void Session::FollowPlanCoordinateSystem() {
  const std::string& wkt = drawing.CadPlan.CoordinateSystemWkt;
  if (wkt == (coordinateSystem_ ? coordinateSystem_->Wkt : std::string())) return;
  if (wkt.empty()) {
    SetDrawingCoordinateSystem(std::nullopt);
    return;
  }
  // A system used earlier in the session is taken from systemsSeen_ as it was, so the WKT is
  // parsed only when none there matches.
  const auto seen =
      std::find_if(systemsSeen_.begin(), systemsSeen_.end(), [&](const CoordinateSystem& s) { return s.Wkt == wkt; });
  SetDrawingCoordinateSystem(seen != systemsSeen_.end() ? std::optional<CoordinateSystem>(*seen)
                                                        : CoordinateSystemFrom(wkt));
}

// The single place where the system is replaced: the plan's WKT, the cursor transform and both
// exchange pages are set together, and the refreshes come last so that they show the new state. It
// records no history itself.
void Session::SetDrawingCoordinateSystem(std::optional<CoordinateSystem> system) {
  coordinateSystem_ = std::move(system);
  drawing.CadPlan.CoordinateSystemWkt = coordinateSystem_ ? coordinateSystem_->Wkt : std::string();
  if (coordinateSystem_ && std::none_of(systemsSeen_.begin(), systemsSeen_.end(),
                                        [&](const CoordinateSystem& s) { return s == *coordinateSystem_; }))
    systemsSeen_.push_back(*coordinateSystem_);
  // Dropped first, so that clearing the system leaves no transform of the previous one.
  cursorTransform_.reset();
  if (coordinateSystem_) cursorTransform_ = GeoTransform::Create(*coordinateSystem_, GeoTransform::Direction::ToWgs84);
  importPage.SetCoordinateSystem(coordinateSystem_);
  exportPage.SetCoordinateSystem(coordinateSystem_);
  ui_.RefreshExchangePages();
  ui_.RefreshDrawingWidgets();
}

void Session::ReadCoordinateSystemBeside(const std::string& drawingPath) {
  const std::string prj = PrjPathOf(drawingPath);
  PrjRead read = ReadPrjFile(prj);
  // Set directly, not through ChangeCoordinateSystem: reading the system on opening is no edit, so
  // it makes no step. When no .prj is found the drawing has no system and no message appears.
  SetDrawingCoordinateSystem(std::move(read.System));
  if (read.Found && !coordinateSystem_) {
    // The drawing opens all the same, without a system, and says why.
    Say("open : the coordinate system in " + prj + " can not be read; the drawing has none");
    ui_.ShowMessage("The coordinate system in " + prj + " can not be read; the drawing has none.\r\n" + read.Error,
                    "Open");
  } else if (coordinateSystem_) {
    Say("open : coordinate system " + coordinateSystem_->Label());
  }
}

void Session::WriteCoordinateSystemBeside(const std::string& drawingPath, const std::string& command) {
  const std::string prj = PrjPathOf(drawingPath);
  const std::string error = WritePrjFile(prj, coordinateSystem_);
  if (error.empty()) return;
  Say(command + " : the coordinate system is not saved in " + prj);
  ui_.ShowMessage(error, "Save");
}

std::string Session::LabelLatLonText() const {
  if (!ShowLatitudeLongitude) return {};
  if (!coordinateSystem_) return "Lat, Lon : no coordinate system";
  // Transform works in place: the values go in as drawing X and Y and come out as longitude and
  // latitude, hence X starts in lon.
  double lon = mouse.LabelWorldX, lat = mouse.LabelWorldY;
  if (!cursorTransform_ || !cursorTransform_->Transform(lon, lat)) return "Lat : -  Lon : -";
  return "Lat : " + FormatFixed(lat, 8) + "  Lon : " + FormatFixed(lon, 8);
}

}  // namespace tavorin
