/*
 * Holds the display names of the enumerations and the geometry of the drawing records: placing
 * points, moving, extents, radius and angle. A polygon's VertexCount, not the size of its vectors,
 * says how many vertices are live, since removal lowers only the count. Extents and moves
 * therefore stop at VertexCount.
 */
#include "engine/model/records.h"

#include <algorithm>
#include <cmath>

namespace tavorin {

// The name tables are indexed by enumerator value, so their order must follow the enums in the
// header.
const char* const kLineStyleNames[kLineStyleCount] = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"};
const char* const kFillingNames[kFillingCount] = {"Clear", "Solid",      "Horizontal", "Vertical",
                                                  "Diagonal 1", "Diagonal 2", "Cross", "Diagonal Cross"};
const char* const kPointSymbolNames[kPointSymbolCount] = {
    "Dot", "Cross", "Dia Cross", "Box", "Circle", "Triangle", "Box Cross", "Box Dia Cross",
    "Circle Cross", "Circle Dia Cross", "Star"};
const char* const kFontStyleNames[kFontStyleCount] = {
    "None", "Bold", "Italic", "Underline", "Strike Out", "Bold Italic", "Bold Underline",
    "Bold Strike Out", "Italic Underline", "Italic Strike Out", "Underline Strike Out"};
const char* const kNatureNames[3] = {"Cad", "Imported", "Gps"};

FontStyleBits FontStyleBitsOf(int fontStyle) {
  FontStyleBits b;
  switch (fontStyle) {
    case FontBold: b.Bold = true; break;
    case FontItalic: b.Italic = true; break;
    case FontUnderline: b.Underline = true; break;
    case FontStrikeOut: b.StrikeOut = true; break;
    case FontBoldItalic: b.Bold = b.Italic = true; break;
    case FontBoldUnderline: b.Bold = b.Underline = true; break;
    case FontBoldStrikeOut: b.Bold = b.StrikeOut = true; break;
    case FontItalicUnderline: b.Italic = b.Underline = true; break;
    case FontItalicStrikeOut: b.Italic = b.StrikeOut = true; break;
    case FontUnderlineStrikeOut: b.Underline = b.StrikeOut = true; break;
    // FontNone and any index outside the list give no bits at all.
    default: break;
  }
  return b;
}

// At stage 2 every further call moves the second end again; at stage 0 the point is ignored.
void TCadLine::SetNextPoint(double x, double y, double z) {
  if (Stage == 1) {
    X1 = x; Y1 = y; Z1 = z;
    Stage = 2;
  } else if (Stage == 2) {
    X2 = x; Y2 = y; Z2 = z;
  }
}

void TCadPolygon::ReserveVertices(std::uint32_t count) {
  constexpr std::uint32_t kMostReserved = 1u << 16;  // beyond it, growth doubles as usual
  const std::size_t n = std::min(count, kMostReserved);
  VertexX.reserve(n);
  VertexY.reserve(n);
  VertexZ.reserve(n);
}

void TCadPolygon::AddVertex(double x, double y, double z) {
  ++VertexCount;
  // After removals the vectors may be longer than the new count, so this may shrink them or leave
  // an old vertex for the writes below to replace; push_back would land past the live vertices.
  VertexX.resize(VertexCount);
  VertexY.resize(VertexCount);
  VertexZ.resize(VertexCount);
  VertexX[VertexCount - 1] = x;
  VertexY[VertexCount - 1] = y;
  VertexZ[VertexCount - 1] = z;
}

bool TCadPolygon::RemoveLastVertex() {
  if (VertexCount < 2) return false;
  --VertexCount;
  return true;
}

double TCadPolygon::MinX() const {
  // An empty range has no element to dereference, hence the 0.
  return VertexCount ? *std::min_element(VertexX.begin(), VertexX.begin() + VertexCount) : 0;
}
double TCadPolygon::MaxX() const {
  return VertexCount ? *std::max_element(VertexX.begin(), VertexX.begin() + VertexCount) : 0;
}
double TCadPolygon::MinY() const {
  return VertexCount ? *std::min_element(VertexY.begin(), VertexY.begin() + VertexCount) : 0;
}
double TCadPolygon::MaxY() const {
  return VertexCount ? *std::max_element(VertexY.begin(), VertexY.begin() + VertexCount) : 0;
}

void TCadPolygon::MoveBy(double dx, double dy, double dz) {
  for (std::uint32_t i = 0; i < VertexCount; ++i) {
    VertexX[i] += dx;
    VertexY[i] += dy;
    VertexZ[i] += dz;
  }
}

double TCadCircle::Area() const { return M_PI * Radius * Radius; }

void TCadCircle::SetRadiusThrough(double x, double y) { Radius = std::hypot(x - X, y - Y); }

void TCadText::MoveBy(double dx, double dy, double dz) {
  X += dx;
  Y += dy;
  Z += dz;
  // Corners holds five x, y pairs, shifted here so that the cached box travels with the text.
  for (int i = 0; i < 10; i += 2) {
    Corners[i] += dx;
    Corners[i + 1] += dy;
  }
}

double TCadText::NormalizedAngle() const {
  double a = Angle;
  // Negative infinity would turn into NaN below.
  if (!std::isfinite(a)) return 0;
  // Adds the missing turns in one step: -400 needs ceil(1.11) = 2 turns and gives 320, while -360
  // gives 0.
  if (a < 0) a += 360.0 * std::ceil(-a / 360.0);
  return a;
}

}  // namespace tavorin
