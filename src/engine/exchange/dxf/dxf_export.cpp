/*
 * Writes a drawing as DXF group pairs, a code on one line and its value on the next. ExportDxf
 * emits the header, then one pass over each kind of entity, then the closing records. All of it
 * goes through one DxfWriter, which appends to the buffer of the AtomicTextWriter and keeps the
 * handle counter and layer names. The file must therefore be open before the first pair, and
 * EndExport comes last.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/exchange/dxf/dxf.h"
#include "engine/io/line_io.h"
#include "engine/model/extents.h"
#include "engine/model/numbers.h"
#include "engine/model/palette.h"

namespace tavorin {

namespace {

class DxfWriter {
 public:
  DxfWriter(const Drawing& drawing, AtomicTextWriter& writer) : writer_(writer), out_(writer.Buffer()) {
    // Layer slots count from 1. The map holds views of the names, so the drawing's layers must not
    // change while this writer is in use.
    for (std::uint32_t s = 1; s <= drawing.LayerCount(); ++s)
      layerNames_.try_emplace(drawing.CadLayers[s].Id, drawing.CadLayers[s].Name);
  }

  // The value has to stay on one line: a break inside it would make a reader take the rest for the
  // next group code.
  void Text(int code, std::string_view value) {
    Code(code);
    AppendOneLine(out_, value);
    writer_.EndLine();
  }
  void Integer(int code, long long value) {
    Code(code);
    AppendInt(out_, value);
    writer_.EndLine();
  }
  void Real(int code, double value) {
    Code(code);
    AppendFixed(out_, value, 10);
    writer_.EndLine();
  }
  // The record's type, handle, layer and colour, and the thickness where the
  // record has one (texts have none). A POLYLINE also says that vertices
  // follow (66 1) before its colour.
  template <class T>
  void Head(std::string_view type, const T& e, bool verticesFollow = false) {
    Text(0, type);
    // Raised before use, so the first entity gets 1. Vertices and SEQEND take no handle.
    Integer(5, ++handle_);
    Layer(e.LayerId);
    if constexpr (requires { e.Thickness; }) Real(39, e.Thickness);
    if (verticesFollow) Integer(66, 1);
    Integer(62, ColorIndexOf(e.PenColor));
  }
  void Layer(std::int32_t layerId) {
    Code(8);
    auto it = layerNames_.find(layerId);
    // An id without a layer, or a layer without a name, falls back to "0", the layer every DXF
    // drawing has.
    if (it == layerNames_.end() || it->second.empty()) out_ += '0';
    else AppendOneLine(out_, it->second);
    writer_.EndLine();
  }
  void Vertex(std::int32_t layerId, double x, double y, double z) {
    Text(0, "VERTEX");
    Layer(layerId);
    Real(10, x);
    Real(20, y);
    Real(30, z);
  }

 private:
  void Code(int code) {
    AppendInt(out_, code);
    writer_.EndLine();
  }

  AtomicTextWriter& writer_;
  std::string& out_;
  std::unordered_map<std::int32_t, std::string_view> layerNames_;
  long long handle_ = 0;
};

}  // namespace

ExportReport ExportDxf(const Drawing& drawing, bool selectedOnly, const std::string& file,
                       const ProgressCallback* progress) {
  ExportReport report;
  AtomicTextWriter writer;
  if (!writer.Open(file)) {
    report.Error = writer.Error();
    return report;
  }
  DxfWriter w(drawing, writer);
  ProgressTicker ticker(progress, drawing.SlotCounts().Total());
  ticker.Start();
  const Extents extents = DrawingExtents(drawing);
  w.Text(0, "SECTION");
  w.Text(2, "HEADER");
  w.Text(9, "$ACADVER");
  w.Text(1, "AC1009");
  w.Text(9, "$EXTMAX");
  w.Real(10, extents.MaxX);
  w.Real(20, extents.MaxY);
  w.Text(30, "0");
  w.Text(9, "$EXTMIN");
  w.Real(10, extents.MinX);
  w.Real(20, extents.MinY);
  w.Text(30, "0");
  w.Text(9, "$MEASUREMENT");
  w.Text(70, "1");
  w.Text(9, "$PDMODE");
  // Symbol and size are given once for the whole file, not per point: ImportDxf turns this 3 into
  // SymbolDiaCross and the 0.1 below into the size of each point it reads.
  w.Text(70, "3");
  w.Text(9, "$PDSIZE");
  w.Text(40, "0.1");
  w.Text(9, "$PLINEGEN");
  w.Text(70, "1");
  w.Text(9, "$PLINEWID");
  w.Text(40, "0.0");
  w.Text(0, "ENDSEC");
  w.Text(0, "SECTION");
  w.Text(2, "ENTITIES");

  drawing.CadPoints.ForEach([&](const TCadPoint& p) {
    // Step runs before the filter, so records that are not exported still advance the progress,
    // whose total counts slots. When it returns false the record is skipped, and the same holds in
    // the passes below.
    if (!ticker.Step() || !TakenForExport(p, selectedOnly)) return;
    w.Head("POINT", p);
    w.Real(10, p.X);
    w.Real(20, p.Y);
    w.Real(30, p.Z);
    ++report.Count;
  });
  drawing.CadLines.ForEach([&](const TCadLine& l) {
    if (!ticker.Step() || !TakenForExport(l, selectedOnly)) return;
    w.Head("LINE", l);
    w.Real(10, l.X1);
    w.Real(20, l.Y1);
    w.Real(30, l.Z1);
    w.Real(11, l.X2);
    w.Real(21, l.Y2);
    w.Real(31, l.Z2);
    ++report.Count;
  });
  drawing.CadPolygons.ForEach([&](const TCadPolygon& p) {
    if (!ticker.Step() || !TakenForExport(p, selectedOnly)) return;
    w.Head("POLYLINE", p, true);
    // A POLYLINE has no position of its own; this zero point is a placeholder and the coordinates
    // follow in the VERTEX records.
    w.Real(10, 0);
    w.Real(20, 0);
    w.Real(30, 0);
    w.Integer(70, p.Closed ? 1 : 0);
    for (std::uint32_t i = 0; i < p.VertexCount; ++i) w.Vertex(p.LayerId, p.VertexX[i], p.VertexY[i], p.VertexZ[i]);
    // A closed polygon repeats its first vertex at the end.
    if (p.Closed) w.Vertex(p.LayerId, p.VertexX[0], p.VertexY[0], p.VertexZ[0]);
    // Ends the vertex list; ImportDxf stores a polyline only when it meets this record.
    w.Text(0, "SEQEND");
    ++report.Count;
  });
  drawing.CadCircles.ForEach([&](const TCadCircle& c) {
    if (!ticker.Step() || !TakenForExport(c, selectedOnly)) return;
    w.Head("CIRCLE", c);
    w.Real(10, c.X);
    w.Real(20, c.Y);
    w.Real(30, c.Z);
    w.Real(40, c.Radius);
    ++report.Count;
  });
  drawing.CadTexts.ForEach([&](const TCadText& t) {
    if (!ticker.Step() || !TakenForExport(t, selectedOnly)) return;
    w.Head("TEXT", t);
    w.Real(50, t.Angle);
    w.Real(10, t.X);
    w.Real(20, t.Y);
    w.Real(40, t.Size);
    w.Text(1, t.Text);
    ++report.Count;
  });
  w.Text(0, "ENDSEC");
  w.Text(0, "EOF");
  EndExport(writer, ticker, report);
  return report;
}

}  // namespace tavorin
