/*
 * Appends text records to the drawing that show measured values or attributes of its selected
 * entities. Each labeling function walks one entity store, skips what does not count as selected,
 * formats values with the project record's settings and hands them to a Labeler, which builds and
 * appends the texts. The type string decides what is written and must match an entry of the tables
 * exactly. A type that matches nothing adds no text, yet the entities are still counted and, if
 * the style asks for it, deselected.
 */
#include "engine/session/edit/labeling.h"

#include <algorithm>
#include <numbers>

#include "engine/model/measure.h"

namespace tavorin {

namespace {

// These strings are both the choices offered and the keys the labeling functions compare with, so
// a spelling changed here must change in the matching if chain too.
const std::vector<std::string> kPointTypes = {"Name",  "Name X Y", "Name X Y Z", "Name X Y Z Code",
                                              "Name X Y Z Code Comment", "Name Z", "Name Z Code", "X Y",
                                              "X Y Z", "X", "Y", "Z", "Code", "Code Comment", "Comment"};
const std::vector<std::string> kLineTypes = {"Length 2D", "Length 2D Azimuth", "Azimuth", "X Y", "X Y Z", "Z"};
const std::vector<std::string> kPolygonTypes = {"Area", "Length 2D", "Azimuth", "Angle", "X Y", "X Y Z", "Z"};
const std::vector<std::string> kCircleTypes = {"Area", "Radius", "Area Radius", "X Y", "X Y Z", "Z"};

// Adds the texts of one label: line k of `lines` at (x, y - k * spacing).
class Labeler {
 public:
  // Only references are kept: the drawing and the style must outlive the Labeler.
  Labeler(Drawing& d, const LabelStyle& s) : d_(d), s_(s) {}

  void Lines(double x, double y, const std::vector<std::string>& lines) {
    // Rows go straight down in Y whatever the text angle: with y = 10 and Spacing = 2, three rows
    // land at 10, 8 and 6. An empty string still takes its row.
    for (std::size_t k = 0; k < lines.size(); ++k) Add(x, y - static_cast<double>(k) * s_.Spacing, lines[k], s_.Angle);
  }
  void One(double x, double y, const std::string& text, double angle) { Add(x, y, text, angle); }
  std::string C(double v) const { return FormatCoordinate(d_.CadPlan, v); }
  std::string A(double v) const { return FormatAngle(d_.CadPlan, v); }
  const TCadPlan& Plan() const { return d_.CadPlan; }

  // Called after the selection test, since it may clear the mark that test reads. The count is of
  // entities, not of texts. Deselecting changes the record in place, so Undo can restore the mark
  // only if the flags were recorded beforehand.
  template <class T>
  void Visit(T& e, std::uint32_t& count) {
    ++count;
    if (s_.DeselectEntities) e.Selected = 0;
  }

 private:
  void Add(double x, double y, const std::string& text, double angle) {
    TCadText t = d_.NewText();
    t.X = x;
    t.Y = y;
    // Labels lie at the project's altitude, not at the Z of the entity they describe.
    t.Z = d_.CadPlan.Altitude;
    t.Angle = angle;
    t.Text = text;
    t.FontName = s_.FontName;
    t.Size = s_.Size;
    t.PenColor = s_.PenColor;
    t.FontStyle = s_.FontStyle;
    t.FillColor = s_.FillColor;
    t.Filling = s_.Filling;
    t.FixedSize = 0;
    TakeCurrentLayerFlags(t, d_);
    // Set after the layer flags are taken, so nothing taken there can override the mark.
    if (s_.SelectTexts) t.Selected = 1;
    // The walks go over points, lines, polygons and circles, so appending a text does not grow the
    // store being walked.
    d_.AddText(std::move(t));
  }

  Drawing& d_;
  const LabelStyle& s_;
};

template <class T>
bool Takes(const T& e) {
  return CountsAsSelected(e);
}

}  // namespace

std::vector<std::string> LabelTypes(std::string_view kind) {
  if (kind == "Point") return kPointTypes;
  if (kind == "Line") return kLineTypes;
  if (kind == "Polygon") return kPolygonTypes;
  if (kind == "Circle") return kCircleTypes;
  return {};
}

// Each default must also be in the list LabelTypes returns for that kind; an unknown kind gives an
// empty string here and an empty list there.
std::string DefaultLabelType(std::string_view kind) {
  if (kind == "Point") return "X Y";
  if (kind == "Line") return "Length 2D";
  if (kind == "Polygon" || kind == "Circle") return "Area";
  return {};
}

// Turns an azimuth in degrees (0 to 360, clockwise from the Y axis) into a counterclockwise text
// angle from the X axis, kept readable. Azimuth 45 gives 45; 135 gives 315; 225 gives 225, which
// would be upside down, so it becomes 405 and then 45.
double LengthLabelAngle(double a) {
  double angle = (a >= 0 && a <= 90) ? 90 - a : 450 - a;
  // 90 itself is left alone and 270 is flipped to 90, so vertical segments read the same way in
  // both directions.
  if (angle > 90 && angle <= 270) angle += 180;
  if (angle >= 360) angle -= 360;
  return angle;
}

std::uint32_t LabelPoints(Drawing& d, const std::string& type, const LabelStyle& style) {
  Labeler l(d, style);
  std::uint32_t n = 0;
  d.CadPoints.ForEach([&](TCadPoint& p) {
    if (!Takes(p)) return;
    l.Visit(p, n);
    const std::string x = l.C(p.X), y = l.C(p.Y), z = l.C(p.Z);
    // Stays empty when no type matches, and Lines then adds nothing.
    std::vector<std::string> lines;
    if (type == "Name") lines = {p.Name};
    else if (type == "Name X Y") lines = {p.Name, x, y};
    else if (type == "Name X Y Z") lines = {p.Name, x, y, z};
    else if (type == "Name X Y Z Code") lines = {p.Name, x, y, z, p.Code};
    else if (type == "Name X Y Z Code Comment") lines = {p.Name, x, y, z, p.Code, p.Comment};
    else if (type == "Name Z") lines = {p.Name, z};
    else if (type == "Name Z Code") lines = {p.Name, z, p.Code};
    else if (type == "X Y") lines = {x, y};
    else if (type == "X Y Z") lines = {x, y, z};
    else if (type == "X") lines = {x};
    else if (type == "Y") lines = {y};
    else if (type == "Z") lines = {z};
    else if (type == "Code") lines = {p.Code};
    else if (type == "Code Comment") lines = {p.Code, p.Comment};
    else if (type == "Comment") lines = {p.Comment};
    l.Lines(p.X, p.Y, lines);
  });
  return n;
}

std::uint32_t LabelLines(Drawing& d, const std::string& type, const LabelStyle& style) {
  Labeler l(d, style);
  std::uint32_t n = 0;
  d.CadLines.ForEach([&](TCadLine& e) {
    if (!Takes(e)) return;
    l.Visit(e, n);
    // Placed at the midpoint and turned along the line, ignoring the style's angle: (0, 0) to (10,
    // 10) is labeled at (5, 5) with angle 45. The rotation needs degrees, whatever unit the
    // project shows angles in.
    const auto length = [&] {
      l.One((e.X1 + e.X2) / 2, (e.Y1 + e.Y2) / 2, l.C(Distance2D(l.Plan(), e.X1, e.Y1, e.X2, e.Y2)),
            LengthLabelAngle(AzimuthDegrees(e.X1, e.Y1, e.X2, e.Y2)));
    };
    // The written azimuth uses the project's unit and sits at the start point.
    const auto azimuth = [&] { l.One(e.X1, e.Y1, l.A(AzimuthInUnit(l.Plan(), e.X1, e.Y1, e.X2, e.Y2)), style.Angle); };
    if (type == "Length 2D") {
      length();
    } else if (type == "Length 2D Azimuth") {
      length();
      azimuth();
    } else if (type == "Azimuth") {
      azimuth();
    } else if (type == "X Y") {
      // Each end gets its own label, so one line yields four texts here.
      l.Lines(e.X1, e.Y1, {l.C(e.X1), l.C(e.Y1)});
      l.Lines(e.X2, e.Y2, {l.C(e.X2), l.C(e.Y2)});
    } else if (type == "X Y Z") {
      l.Lines(e.X1, e.Y1, {l.C(e.X1), l.C(e.Y1), l.C(e.Z1)});
      l.Lines(e.X2, e.Y2, {l.C(e.X2), l.C(e.Y2), l.C(e.Z2)});
    } else if (type == "Z") {
      l.Lines(e.X1, e.Y1, {l.C(e.Z1)});
      l.Lines(e.X2, e.Y2, {l.C(e.Z2)});
    }
  });
  return n;
}

std::uint32_t LabelPolygons(Drawing& d, const std::string& type, const LabelStyle& style) {
  Labeler l(d, style);
  std::uint32_t n = 0;
  d.CadPolygons.ForEach([&](TCadPolygon& p) {
    if (!Takes(p)) return;
    l.Visit(p, n);
    const std::uint32_t v = p.VertexCount;
    const double* X = p.VertexX.data();
    const double* Y = p.VertexY.data();
    const double* Z = p.VertexZ.data();
    const bool closed = p.Closed == 1;
    if (type == "Area") {
      // The label goes to the middle of the bounding box, not the centroid: (0, 0), (10, 0), (0,
      // 4) gives (5, 2).
      const auto [minX, maxX] = std::minmax_element(X, X + v);
      const auto [minY, maxY] = std::minmax_element(Y, Y + v);
      l.One((*minX + *maxX) / 2, (*minY + *maxY) / 2, l.C(PolygonArea(p)), style.Angle);
    } else if (type == "Length 2D") {
      // Written as i + 1 < v because v is unsigned: v - 1 would wrap around for an empty polygon.
      for (std::uint32_t i = 0; i + 1 < v; ++i)
        l.One((X[i] + X[i + 1]) / 2, (Y[i] + Y[i + 1]) / 2, l.C(SegmentLength(l.Plan(), p, i)),
              LengthLabelAngle(AzimuthDegrees(X[i], Y[i], X[i + 1], Y[i + 1])));
      // The closing segment, last vertex to first, is requested with index v: four vertices use 0,
      // 1, 2 and then 4.
      if (closed)
        l.One((X[0] + X[v - 1]) / 2, (Y[0] + Y[v - 1]) / 2, l.C(SegmentLength(l.Plan(), p, v)),
              LengthLabelAngle(AzimuthDegrees(X[v - 1], Y[v - 1], X[0], Y[0])));
    } else if (type == "Azimuth") {
      for (std::uint32_t i = 0; i + 1 < v; ++i) l.One(X[i], Y[i], l.A(SegmentAzimuth(l.Plan(), p, i)), style.Angle);
      if (closed) l.One(X[v - 1], Y[v - 1], l.A(SegmentAzimuth(l.Plan(), p, v)), style.Angle);
    } else if (type == "Angle") {
      for (std::uint32_t i = 0; i + 1 < v; ++i) l.One(X[i], Y[i], l.A(VertexAngle(l.Plan(), p, i)), style.Angle);
      // VertexAngle takes a vertex index, so the last one is v - 1, unlike the closing segment's
      // v.
      if (closed) l.One(X[v - 1], Y[v - 1], l.A(VertexAngle(l.Plan(), p, v - 1)), style.Angle);
    } else if (type == "X Y") {
      for (std::uint32_t i = 0; i < v; ++i) l.Lines(X[i], Y[i], {l.C(X[i]), l.C(Y[i])});
    } else if (type == "X Y Z") {
      for (std::uint32_t i = 0; i < v; ++i) l.Lines(X[i], Y[i], {l.C(X[i]), l.C(Y[i]), l.C(Z[i])});
    } else if (type == "Z") {
      for (std::uint32_t i = 0; i < v; ++i) l.Lines(X[i], Y[i], {l.C(Z[i])});
    }
  });
  return n;
}

std::uint32_t LabelCircles(Drawing& d, const std::string& type, const LabelStyle& style) {
  Labeler l(d, style);
  std::uint32_t n = 0;
  d.CadCircles.ForEach([&](TCadCircle& c) {
    if (!Takes(c)) return;
    l.Visit(c, n);
    // The area goes through the coordinate format like the radius, so both follow the same project
    // settings.
    const std::string area = l.C(std::numbers::pi * c.Radius * c.Radius), radius = l.C(c.Radius);
    std::vector<std::string> lines;
    if (type == "Area") lines = {area};
    else if (type == "Radius") lines = {radius};
    else if (type == "Area Radius") lines = {area, radius};
    else if (type == "X Y") lines = {l.C(c.X), l.C(c.Y)};
    else if (type == "X Y Z") lines = {l.C(c.X), l.C(c.Y), l.C(c.Z)};
    else if (type == "Z") lines = {l.C(c.Z)};
    l.Lines(c.X, c.Y, lines);
  });
  return n;
}

}  // namespace tavorin
