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

// The four sides folded in one walk over the stores: each side keeps its own
// rule (a value replaces the side's when it is at least as far out), so the
// result is that of four walks, at a quarter of the reading.
struct Sides {
  double Value[4];
  void Take(Side s, double v) {
    double& side = Value[static_cast<int>(s)];
    const bool isMin = (s == Side::MinX || s == Side::MinY);
    if (isMin ? v <= side : v >= side) side = v;
  }
};

template <class T>
void Fold(const Store<T>& store, Sides& sides) {
  for (std::uint32_t i = 1; i <= store.Count(); ++i) {
    const T& e = store[i];
    if (!Qualifies(e)) continue;
    for (Side s : {Side::MinX, Side::MinY, Side::MaxX, Side::MaxY}) sides.Take(s, ValueOf(e, s));
  }
}

// The side's starting value: that of the first qualifying entity, looked for
// store after store while it is 0.
double FirstValue(const Drawing& d, Side s) {
  double value = FirstValue(d.CadPoints, s);
  if (value == 0) value = FirstValue(d.CadLines, s);
  if (value == 0) value = FirstValue(d.CadPolygons, s);
  if (value == 0) value = FirstValue(d.CadTexts, s);
  if (value == 0) value = FirstValue(d.CadCircles, s);
  return value;
}

}  // namespace

Extents DrawingExtents(const Drawing& drawing) {
  Sides sides{{FirstValue(drawing, Side::MinX), FirstValue(drawing, Side::MinY), FirstValue(drawing, Side::MaxX),
               FirstValue(drawing, Side::MaxY)}};
  Fold(drawing.CadPoints, sides);
  Fold(drawing.CadLines, sides);
  Fold(drawing.CadPolygons, sides);
  Fold(drawing.CadTexts, sides);
  Fold(drawing.CadCircles, sides);
  Extents e;
  e.MinX = sides.Value[static_cast<int>(Side::MinX)];
  e.MinY = sides.Value[static_cast<int>(Side::MinY)];
  e.MaxX = sides.Value[static_cast<int>(Side::MaxX)];
  e.MaxY = sides.Value[static_cast<int>(Side::MaxY)];
  return e;
}

}  // namespace tavorin
