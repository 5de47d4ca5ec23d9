#include "engine/view/print.h"

#include <unordered_map>
#include <vector>

#include "engine/view/renderer.h"

namespace tavorin {

namespace {

// Slots of one store grouped by the print order of their layer (a counting
// sort), so a layer's entities are found without walking the store once per
// layer: large drawings with many layers print in one pass per kind.
template <class T>
std::vector<std::vector<std::uint32_t>> ByLayer(const Store<T>& store,
                                                 const std::unordered_map<std::int32_t, std::uint32_t>& order,
                                                 std::size_t layers) {
  std::vector<std::vector<std::uint32_t>> groups(layers);
  for (std::uint32_t s = 1; s <= store.Count(); ++s) {
    const auto it = order.find(store[s].LayerId);
    if (it != order.end()) groups[it->second].push_back(s);
  }
  return groups;
}

}  // namespace

PrintClip PrintClipRectangle(const PrintSettings& p) {
  const double left = p.PrintDpiX * p.PrintOffsetX / 2.54;
  const double top = p.PrintDpiY * p.PrintOffsetY / 2.54;
  PrintClip c;
  c.Left = RoundToPixel(left);
  c.Top = RoundToPixel(top);
  c.Right = RoundToPixel(left + (p.PlotToX - p.PlotFromX) * p.PrintScale * p.PrintDpiX / 0.0254);
  c.Bottom = RoundToPixel(top + (p.PlotFromY - p.PlotToY) * p.PrintScale * p.PrintDpiY / 0.0254);
  return c;
}

PrinterMapping PrintMapping(const PrintSettings& p) {
  PrinterMapping m;
  m.Scale = p.PrintScale;
  m.DpiX = p.PrintDpiX;
  m.DpiY = p.PrintDpiY;
  m.OffsetXcm = p.PrintOffsetX;
  m.OffsetYcm = p.PrintOffsetY;
  m.LeftX = p.PlotFromX;
  m.TopY = p.PlotFromY;
  return m;
}

void PrintDrawing(Drawing& drawing, Canvas& canvas, const PrintSettings& settings, double viewScale) {
  const PrintClip clip = PrintClipRectangle(settings);
  canvas.SetClipRect(clip.Left, clip.Top, clip.Right, clip.Bottom);
  // An empty plot area prints nothing at all.
  if (clip.Right <= clip.Left || clip.Bottom <= clip.Top) {
    canvas.ClearClip();
    return;
  }
  PrintContext context;
  context.Mapping = PrintMapping(settings);
  context.ViewScale = viewScale;

  // The layers that print, in store order, by id (a duplicate id prints with its first layer).
  std::unordered_map<std::int32_t, std::uint32_t> order;
  std::vector<std::uint32_t> layers;
  for (std::uint32_t s = 1; s <= drawing.LayerCount(); ++s) {
    const TCadLayer& layer = drawing.CadLayers[s];
    if (IsDeleted(layer) || !IsVisible(layer) || !IsPrintable(layer)) continue;
    if (order.emplace(layer.Id, static_cast<std::uint32_t>(layers.size())).second) layers.push_back(s);
  }
  const std::size_t n = layers.size();
  const auto polygons = ByLayer(drawing.CadPolygons, order, n);
  const auto circles = ByLayer(drawing.CadCircles, order, n);
  const auto texts = ByLayer(drawing.CadTexts, order, n);
  const auto lines = ByLayer(drawing.CadLines, order, n);
  const auto points = ByLayer(drawing.CadPoints, order, n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::uint32_t s : polygons[i]) DrawOnPrinter(drawing.CadPolygons.Display(s), canvas, context);
    for (std::uint32_t s : circles[i]) DrawOnPrinter(drawing.CadCircles.Display(s), canvas, context);
    for (std::uint32_t s : texts[i]) DrawOnPrinter(drawing.CadTexts.Display(s), canvas, context);
    for (std::uint32_t s : lines[i]) DrawOnPrinter(drawing.CadLines.Display(s), canvas, context);
    for (std::uint32_t s : points[i]) DrawOnPrinter(drawing.CadPoints.Display(s), canvas, context);
  }
  canvas.ClearClip();
}

}  // namespace tavorin
