#pragma once
// The user's settings and their file ("tavorin.cfg"): 24 positional pairs of
// a key line and a value line. Switches that the file writes back keep the
// text read ("yes"/"no", "on"/"off"); any other text counts as off.

#include <string>

#include "engine/io/drawing_file.h"
#include "engine/model/records.h"

namespace tavorin {

inline constexpr const char* kSettingsFileName = "tavorin.cfg";

struct Settings {
  std::string Language = "English";
  Color BackgroundColor = 0x000000;
  Color SelectionColor = 0xFF0000;
  Color ReferenceColor = 0x00FF00;
  double ZoomMinimum = 0.0000001;
  double ZoomMaximum = 263000;
  std::string SnapEnabled = "yes";
  std::string SnapPoint = "on";
  std::string SnapEndline = "on";
  std::string SnapMiddleline = "on";
  std::string SnapIntersection = "on";
  std::string SnapCenter = "on";
  std::string SnapPerpendicular = "off";
  std::string SnapGrid = "off";
  double SnapTolerance = 10;
  Color SnapColor = 0x00FFFF;
  int SnapSize = 6;
  // The option check boxes.
  bool ShowNotification = true;
  bool ShowDistance = true;
  bool ShowAzimuth = true;
  bool MoveAfterPaste = true;
  bool ConfirmDelete = true;
  bool AutomaticSave = false;
  int AutomaticSaveMinutes = 5;

  bool SnapOn() const { return SnapEnabled == "yes"; }
  static bool IsOn(const std::string& mode) { return mode == "on"; }
};

// Missing file: all defaults. A value that cannot be read as a number, and
// every pair of a file that ends early, takes its default.
Settings ReadSettingsFile(const std::string& path);
WriteResult WriteSettingsFile(const std::string& path, const Settings& settings);

// Options the settings file has no pair for, kept beside it in a file of their
// own ("tavorin-options.cfg", key and value lines like the settings file) so
// that the settings file keeps its 24 pairs.
inline constexpr const char* kOptionsFileName = "tavorin-options.cfg";

struct MoreOptions {
  // The status bar's latitude and longitude of the mouse.
  bool ShowLatitudeLongitude = false;
};

// Missing file or unknown keys: defaults for what is not found.
MoreOptions ReadOptionsFile(const std::string& path);
WriteResult WriteOptionsFile(const std::string& path, const MoreOptions& options);

}  // namespace tavorin
