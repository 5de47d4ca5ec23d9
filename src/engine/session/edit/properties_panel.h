#pragma once
// The properties panel as data: what its selector lists, which groups are
// enabled and the six geometry rows. The session rebuilds it from the
// selection; the window only copies it into its widgets.

#include <array>
#include <cstdint>
#include <optional>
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
  // What the selected entities of the selector's kind hold, for the General
  // and Point controls: empty where they differ or no such entity has it.
  struct Attributes {
    std::optional<std::string> Layer;
    std::optional<double> Thickness;
    std::optional<int> Style;
    std::optional<std::int32_t> PenColor;  // 0x00BBGGRR
    std::optional<int> Filling;
    std::optional<std::int32_t> FillColor;
    std::optional<int> UseZ;
    std::optional<int> Nature;
    std::optional<int> Symbol;
    std::optional<double> Size;
    std::optional<std::string> Name;
    std::optional<std::string> Code;
    std::optional<std::string> Comment;
  };
  Attributes Shared;
  // Grows whenever Shared is read anew, so the window copies it only then
  // and leaves a value being typed alone otherwise.
  int AttributesGeneration = 0;
  struct Row {
    std::string Label;
    std::string Value;
    bool Visible = false;
  };
  std::array<Row, 6> Geometry;
};

}  // namespace tavorin
