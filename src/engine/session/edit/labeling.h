#pragma once
// Labeling: the values of the selected entities written into the drawing as
// ordinary texts (point names and coordinates, line lengths and azimuths,
// polygon areas, segment lengths, azimuths and angles, circle areas and
// radii), with the Text tab's font, size, angle, style and spacing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/drawing.h"

namespace tavorin {

// The kinds of the "Entity" list, in order.
inline constexpr const char* kLabelKinds[] = {"Point", "Line", "Polygon", "Circle"};
// The label types of a kind, in list order (empty for an unknown kind).
std::vector<std::string> LabelTypes(std::string_view kind);
// The type chosen with a kind.
std::string DefaultLabelType(std::string_view kind);

// What every label text of one run takes.
struct LabelStyle {
  std::string FontName = "Arial";
  double Size = 1;
  std::uint8_t FontStyle = 0;
  double Angle = 0;
  double Spacing = 1.5;
  Color PenColor = kWhite;
  Color FillColor = 0;
  std::uint8_t Filling = 0;
  bool SelectTexts = true;       // "Select texts after labeling"
  bool DeselectEntities = true;  // "Deselect entities after labeling"
};

// Each labels the selected entities of its kind with `type` and returns how
// many were labelled (counted and deselected as asked even when the type is
// not one of the kind's).
std::uint32_t LabelPoints(Drawing& drawing, const std::string& type, const LabelStyle& style);
std::uint32_t LabelLines(Drawing& drawing, const std::string& type, const LabelStyle& style);
std::uint32_t LabelPolygons(Drawing& drawing, const std::string& type, const LabelStyle& style);
std::uint32_t LabelCircles(Drawing& drawing, const std::string& type, const LabelStyle& style);

// The angle of a length text along a segment whose azimuth is `azimuthDegrees`,
// turned so that it never reads upside down.
double LengthLabelAngle(double azimuthDegrees);

// What the Labeling tab holds.
struct LabelingTabState {
  std::string Kind = "Point";
  std::string Type = "X Y";
  bool SelectTexts = true;
  bool DeselectEntities = true;
};

}  // namespace tavorin
