#include "engine/model/extents.h"

namespace tavorin {

namespace {

template <class T>
bool Qualifies(const T& e) {
  return !IsDeleted(e) && IsVisible(e);
}

// The value an entity contributes to one side of the extents.
enum class Side { MinX, MinY, MaxX, MaxY };

double ValueOf(const TCadPoint& p, Side s) { return (s == Side::MinX || s == Side::MaxX) ? p.X : p.Y; }
double ValueOf(const TCadText& t, Side s) { return (s == Side::MinX || s == Side::MaxX) ? t.X : t.Y; }
// Lines and polygons know their own bounds.
template <class T>
double ValueOf(const T& e, Side s) {
  switch (s) {
    case Side::MinX: return e.MinX();
    case Side::MinY: return e.MinY();
    case Side::MaxX: return e.MaxX();
    case Side::MaxY: return e.MaxY();
  }
  return 0;
}
double ValueOf(const TCadCircle& c, Side s) {
  switch (s) {
    case Side::MinX: return c.X - c.Radius;
    case Side::MinY: return c.Y - c.Radius;
    case Side::MaxX: return c.X + c.Radius;
    case Side::MaxY: return c.Y + c.Radius;
  }
  return 0;
}

// The value of the first qualifying entity of a store, 0 when there is none.
template <class T>
double FirstValue(const Store<T>& store, Side s) {
  for (std::uint32_t i = 1; i <= store.Count(); ++i)
    if (Qualifies(store[i])) return ValueOf(store[i], s);
  return 0;
}

template <class T>
void Fold(const Store<T>& store, Side s, double& value) {
  const bool isMin = (s == Side::MinX || s == Side::MinY);
  for (std::uint32_t i = 1; i <= store.Count(); ++i) {
    const T& e = store[i];
    if (!Qualifies(e)) continue;
    const double v = ValueOf(e, s);
    if (isMin ? v <= value : v >= value) value = v;
  }
}

double ExtentValue(const Drawing& d, Side s) {
  double value = FirstValue(d.CadPoints, s);
  if (value == 0) value = FirstValue(d.CadLines, s);
  if (value == 0) value = FirstValue(d.CadPolygons, s);
  if (value == 0) value = FirstValue(d.CadTexts, s);
  if (value == 0) value = FirstValue(d.CadCircles, s);
  Fold(d.CadPoints, s, value);
  Fold(d.CadLines, s, value);
  Fold(d.CadPolygons, s, value);
  Fold(d.CadTexts, s, value);
  Fold(d.CadCircles, s, value);
  return value;
}

}  // namespace

Extents DrawingExtents(const Drawing& drawing) {
  Extents e;
  e.MinX = ExtentValue(drawing, Side::MinX);
  e.MinY = ExtentValue(drawing, Side::MinY);
  e.MaxX = ExtentValue(drawing, Side::MaxX);
  e.MaxY = ExtentValue(drawing, Side::MaxY);
  return e;
}

}  // namespace tavorin
