#pragma once
// The properties panel as data: what its selector lists, which groups are
// enabled and the six geometry rows. The session rebuilds it from the
// selection; the window only copies it into its widgets.

#include <array>
#include <string>
#include <vector>

namespace tavorin {

struct PropertiesPanelModel {
  // The window says whether the panel is on screen; nothing is rebuilt while it is hidden.
  bool Shown = false;
  // Grows with every rebuild from the selection, which also resets the
  // panel's attribute controls to their first values.
  int Generation = 0;
  std::vector<std::string> Entries;  // "All (3)", "Point (1)", ..., or "No selection"
  std::string Selector;              // the entry the selector shows
  std::vector<std::string> LayerNames;
  bool GeneralEnabled = false;
  bool PointEnabled = false;
  bool GeometryEnabled = false;
  struct Row {
    std::string Label;
    std::string Value;
    bool Visible = false;
  };
  std::array<Row, 6> Geometry;
};

}  // namespace tavorin
