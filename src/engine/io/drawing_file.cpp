#include "engine/io/drawing_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/io/line_io.h"
#include "engine/model/numbers.h"

namespace tavorin {

// ======================= Writer =======================

namespace {

constexpr int kRealDecimals = 16;

void PutString(AtomicTextWriter& out, const std::string& s) {
  if (s.find_first_of("\r\n") == std::string::npos) out.Line(s);
  else out.Line(WithoutLineBreaks(s));
}
void PutInt(AtomicTextWriter& out, long long v) {
  AppendInt(out.Buffer(), v);
  out.EndLine();
}
void PutReal(AtomicTextWriter& out, double v) {
  AppendFixed(out.Buffer(), v, kRealDecimals);
  out.EndLine();
}
void PutEnd(AtomicTextWriter& out, const char* tag, std::uint32_t sequence) {
  out.Buffer().append(tag);
  out.Buffer().push_back(' ');
  AppendInt(out.Buffer(), sequence);
  out.EndLine();
}
// The five flags with 0 in place of Selected.
template <class T>
void PutFlags(AtomicTextWriter& out, const T& e) {
  PutInt(out, e.UseZ);
  PutInt(out, e.Deleted);
  PutInt(out, e.Visible);
  PutInt(out, 0);
  PutInt(out, e.Printable);
}

}  // namespace

void WritePointBlock(AtomicTextWriter& out, const TCadPoint& p, std::uint32_t sequence) {
  out.Line("@entitypoint");
  PutInt(out, p.LayerId);
  PutInt(out, p.Id);
  PutString(out, p.Name);
  PutReal(out, p.X);
  PutReal(out, p.Y);
  PutReal(out, p.Z);
  PutString(out, p.Code);
  PutString(out, p.Comment);
  PutInt(out, p.Nature);
  PutInt(out, p.Symbol);
  PutReal(out, p.Size);
  PutInt(out, p.PenColor);
  PutInt(out, p.Style);
  PutReal(out, p.Thickness);
  PutFlags(out, p);
  PutEnd(out, "@endentitypoint", sequence);
}

void WriteLineBlock(AtomicTextWriter& out, const TCadLine& l, std::uint32_t sequence) {
  out.Line("@entityline");
  PutInt(out, l.LayerId);
  PutInt(out, l.Id);
  PutReal(out, l.X1);
  PutReal(out, l.Y1);
  PutReal(out, l.Z1);
  PutReal(out, l.X2);
  PutReal(out, l.Y2);
  PutReal(out, l.Z2);
  PutInt(out, l.PenColor);
  PutInt(out, l.Style);
  PutReal(out, l.Thickness);
  PutFlags(out, l);
  PutEnd(out, "@endentityline", sequence);
}

void WritePolygonBlock(AtomicTextWriter& out, const TCadPolygon& p, std::uint32_t sequence) {
  out.Line("@entitypolygon");
  PutInt(out, p.LayerId);
  PutInt(out, p.Id);
  PutInt(out, p.Closed);
  PutInt(out, p.VertexCount);
  PutInt(out, p.PenColor);
  PutInt(out, p.FillColor);
  PutInt(out, p.Style);
  PutInt(out, p.Filling);
  PutReal(out, p.Thickness);
  PutFlags(out, p);
  for (std::uint32_t i = 0; i < p.VertexCount; ++i) {
    PutReal(out, p.VertexX[i]);
    PutReal(out, p.VertexY[i]);
    PutReal(out, p.VertexZ[i]);
  }
  PutEnd(out, "@endentitypolygon", sequence);
}

void WriteCircleBlock(AtomicTextWriter& out, const TCadCircle& c, std::uint32_t sequence) {
  out.Line("@entitycircle");
  PutInt(out, c.LayerId);
  PutInt(out, c.Id);
  PutReal(out, c.X);
  PutReal(out, c.Y);
  PutReal(out, c.Z);
  PutReal(out, c.Radius);
  PutInt(out, c.PenColor);
  PutInt(out, c.FillColor);
  PutInt(out, c.Style);
  PutInt(out, c.Filling);
  PutReal(out, c.Thickness);
  PutFlags(out, c);
  PutEnd(out, "@endentitycircle", sequence);
}

void WriteTextBlock(AtomicTextWriter& out, const TCadText& t, std::uint32_t sequence) {
  out.Line("@entitytext");
  PutInt(out, t.LayerId);
  PutInt(out, t.Id);
  PutReal(out, t.X);
  PutReal(out, t.Y);
  PutReal(out, t.Z);
  PutReal(out, t.Angle);
  PutString(out, t.Text);
  PutString(out, t.FontName);
  PutReal(out, t.Size);
  PutInt(out, t.PenColor);
  PutInt(out, t.FontStyle);
  PutInt(out, t.FillColor);
  PutInt(out, t.Filling);
  PutInt(out, t.FixedSize);
  PutInt(out, t.Deleted);
  PutInt(out, t.Visible);
  PutInt(out, 0);
  PutInt(out, t.Printable);
  PutEnd(out, "@endentitytext", sequence);
}

namespace {
// False when the progress callback asked to stop.
template <class T, class F>
bool WriteKind(AtomicTextWriter& out, const Store<T>& store, F writeBlock, ProgressTicker& ticker) {
  std::uint32_t sequence = 1;
  for (std::uint32_t s = 1; s <= store.Count(); ++s) {
    if (!ticker.Step()) return false;
    if (!IsDeleted(store[s])) writeBlock(out, store[s], sequence++);
  }
  return true;
}
}  // namespace

WriteResult WriteDrawing(const std::string& path, const Drawing& d, const ProgressCallback* progress) {
  AtomicTextWriter out;
  if (!out.Open(path)) return WriteResult{false, out.Error()};
  ProgressTicker ticker(progress, d.SlotCounts().Total());
  const auto cancelled = [&out] {
    out.Abandon();
    WriteResult result;
    result.Cancelled = true;
    return result;
  };
  if (!ticker.Start()) return cancelled();
  const TCadPlan& plan = d.CadPlan;
  out.Line("@entityplan");
  PutString(out, plan.Version);
  PutString(out, plan.ProjectName);
  PutString(out, plan.ProjectDate);
  PutString(out, plan.ProjectComment);
  PutReal(out, plan.Altitude);
  PutReal(out, plan.ViewOriginX);
  PutReal(out, plan.ViewOriginY);
  PutReal(out, plan.ViewReserved);
  PutReal(out, plan.ViewScale);
  PutString(out, plan.CoordinateUnit);
  PutString(out, plan.DistanceUnit);
  PutString(out, plan.AngleUnit);
  PutString(out, plan.AreaUnit);
  PutString(out, plan.VolumeUnit);
  PutInt(out, plan.CoordinatePrecision);
  PutInt(out, plan.AnglePrecision);
  PutInt(out, d.ActiveLayerCount());
  out.Line("@endentityplan");

  std::uint32_t sequence = 1;
  for (std::uint32_t s = 1; s <= d.LayerCount(); ++s) {
    const TCadLayer& l = d.CadLayers[s];
    if (IsDeleted(l)) continue;
    out.Line("@entitylayer");
    PutInt(out, l.Id);
    PutString(out, l.Name);
    PutString(out, l.Description);
    PutFlags(out, l);
    PutEnd(out, "@endentitylayer", sequence++);
  }
  sequence = 1;
  for (std::uint32_t s = 1; s <= d.BookmarkCount(); ++s) {
    const TCadBookmark& b = d.CadBookmarks[s];
    if (b.Deleted) continue;
    out.Line("@entitybookmark");
    PutInt(out, b.Id);
    PutString(out, b.Name);
    PutReal(out, b.ViewScale);
    PutReal(out, b.ViewOriginX);
    PutReal(out, b.ViewOriginY);
    PutReal(out, b.ViewReserved);
    PutInt(out, b.Deleted);
    PutEnd(out, "@endentitybookmark", sequence++);
  }
  if (!WriteKind(out, d.CadPoints, WritePointBlock, ticker) || !WriteKind(out, d.CadLines, WriteLineBlock, ticker) ||
      !WriteKind(out, d.CadPolygons, WritePolygonBlock, ticker) ||
      !WriteKind(out, d.CadCircles, WriteCircleBlock, ticker) || !WriteKind(out, d.CadTexts, WriteTextBlock, ticker) ||
      !ticker.Finish())
    return cancelled();
  if (!out.Commit()) return WriteResult{false, out.Error()};
  return WriteResult{true, {}};
}

// ======================= Reader =======================

namespace {

// Reads one block field by field, recording numbered errors. When the file
// ends inside a block, the block is incomplete: the entity is dropped and
// reading stops (an early end would otherwise turn every remaining field of
// a huge declared vertex count into an error).
class FieldReader {
 public:
  FieldReader(LineReader& in, std::string& errors) : in_(in), errors_(errors) {}

  bool Ended() const { return ended_; }
  bool Drop() const { return drop_; }
  void StartBlock() { drop_ = false; }
  void SetDrop() { drop_ = true; }

  // The next line, or nothing at the end of the file (the error is then recorded).
  std::optional<std::string_view> Line(int error) {
    std::string_view line;
    if (ended_ || !in_.Next(line)) {
      // A reading stopped through the progress callback is no fault of the file.
      if (!ended_ && !in_.Cancelled()) Record(error, in_.LineNumber() + 1);
      ended_ = true;
      drop_ = true;
      return std::nullopt;
    }
    return line;
  }

  void String(std::string& target, int error) {
    if (auto line = Line(error)) target.assign(line->data(), line->size());
  }
  // A line that must be there but carries nothing read (the end tag, the
  // description); its loss at the end of the file drops the block.
  void Skip() { Line(0); }

  // Parses a numeric line; false when the line is missing or not a number.
  template <class Parse, class Store>
  bool Number(int error, bool drops, Parse parse, Store store) {
    auto line = Line(error);
    if (!line) return false;
    auto value = parse(FirstToken(*line));
    if (!value) {
      Record(error, in_.LineNumber());
      if (drops) drop_ = true;
      return false;
    }
    store(*value);
    return true;
  }

  bool Real(double& target, int error, bool drops = false) {
    return Number(error, drops, ParseReal, [&](double v) { target = v; });
  }
  template <class T>
  void Signed(T& target, int error, bool drops = false) {
    Number(error, drops, ParseSignedInt, [&](long long v) {
      target = static_cast<T>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    });
  }
  template <class T>
  void Unsigned(T& target, int error, bool drops = false) {
    Number(error, drops, ParseUnsignedInt, [&](unsigned long long v) {
      target = static_cast<T>(std::min<unsigned long long>(v, static_cast<unsigned long long>(static_cast<T>(-1))));
    });
  }
  // A byte that indexes a table: a value outside the table means nothing and reads as 0.
  void Index(std::uint8_t& target, int error, int tableSize) {
    Number(error, false, ParseUnsignedInt, [&](unsigned long long v) {
      target = v < static_cast<unsigned long long>(tableSize) ? static_cast<std::uint8_t>(v) : 0;
    });
  }
  void Flag(std::uint8_t& target, int error) { Unsigned(target, error); }

  void Record(int error, std::uint64_t line) {
    if (error <= 0) return;
    errors_ += " error ";
    AppendInt(errors_, error);
    errors_ += " in line ";
    AppendInt(errors_, static_cast<long long>(line));
    errors_ += "\r\n";
  }

 private:
  LineReader& in_;
  std::string& errors_;
  bool ended_ = false;
  bool drop_ = false;
};

bool IsTag(std::string_view line, std::string_view lower, std::string_view upper) {
  return line == lower || line == upper;
}

template <class T>
void FlagBlock(FieldReader& f, T& e, int first) {
  f.Flag(e.UseZ, first);
  f.Flag(e.Deleted, first + 1);
  f.Flag(e.Visible, first + 2);
  f.Flag(e.Selected, first + 3);
  f.Flag(e.Printable, first + 4);
}

void ReadLayer(FieldReader& f, Drawing& d) {
  TCadLayer layer;
  f.Signed(layer.Id, 101);
  f.String(layer.Name, 102);
  f.String(layer.Description, 0);
  FlagBlock(f, layer, 103);
  f.Skip();
  if (!f.Ended()) d.AddLayerKeepingId(std::move(layer));
}

void ReadBookmark(FieldReader& f, Drawing& d) {
  TCadBookmark b;
  std::int32_t id = 0;
  f.Signed(id, 201);
  f.String(b.Name, 202);
  f.Real(b.ViewScale, 203, true);
  f.Real(b.ViewOriginX, 204, true);
  f.Real(b.ViewOriginY, 205, true);
  f.Real(b.ViewReserved, 206);
  f.Unsigned(b.Deleted, 207);
  f.Skip();
  if (!f.Drop()) {
    if (std::uint32_t slot = d.AddBookmark(b.Name, b.ViewScale, b.ViewOriginX, b.ViewOriginY, b.ViewReserved))
      d.CadBookmarks[slot].Deleted = b.Deleted;
  }
}

std::optional<TCadPoint> ParsePoint(FieldReader& f) {
  TCadPoint p;
  std::uint32_t id = 0;
  f.Signed(p.LayerId, 301);
  f.Unsigned(id, 302);
  f.String(p.Name, 0);
  f.Real(p.X, 303, true);
  f.Real(p.Y, 304, true);
  f.Real(p.Z, 305, true);
  f.String(p.Code, 0);
  f.String(p.Comment, 0);
  f.Index(p.Nature, 306, 3);
  f.Signed(p.Symbol, 307);
  if (p.Symbol < 0 || p.Symbol >= kPointSymbolCount) p.Symbol = 0;
  f.Real(p.Size, 308);
  f.Signed(p.PenColor, 309);
  f.Index(p.Style, 310, kLineStyleCount);
  f.Real(p.Thickness, 311);
  FlagBlock(f, p, 312);
  f.Skip();
  if (f.Drop()) return std::nullopt;
  return p;
}

std::optional<TCadLine> ParseLine(FieldReader& f) {
  TCadLine l;
  std::uint32_t id = 0;
  f.Signed(l.LayerId, 401);
  f.Unsigned(id, 402);
  f.Real(l.X1, 403, true);
  f.Real(l.Y1, 404, true);
  f.Real(l.Z1, 405, true);
  f.Real(l.X2, 406, true);
  f.Real(l.Y2, 407, true);
  f.Real(l.Z2, 408, true);
  f.Signed(l.PenColor, 409);
  f.Index(l.Style, 410, kLineStyleCount);
  f.Real(l.Thickness, 411);
  FlagBlock(f, l, 412);
  f.Skip();
  if (f.Drop()) return std::nullopt;
  l.Stage = 2;
  return l;
}

std::optional<TCadPolygon> ParsePolygon(FieldReader& f, Color defaultFill) {
  TCadPolygon p;
  p.FillColor = defaultFill;
  std::uint32_t id = 0, vertexCount = 0;
  f.Signed(p.LayerId, 501);
  f.Unsigned(id, 502);
  f.Unsigned(p.Closed, 503);
  f.Unsigned(vertexCount, 504, true);
  f.Signed(p.PenColor, 505);
  f.Signed(p.FillColor, 506);
  f.Index(p.Style, 507, kLineStyleCount);
  f.Index(p.Filling, 508, kFillingCount);
  f.Real(p.Thickness, 509);
  FlagBlock(f, p, 510);
  // A dropped header leaves its vertex lines to the outer loop, which passes over them.
  if (f.Drop()) return std::nullopt;
  // A bad coordinate drops that vertex and every later one of the polygon.
  bool dropVertices = false;
  p.ReserveVertices(vertexCount);
  for (std::uint32_t i = 0; i < vertexCount && !f.Ended(); ++i) {
    double x = 0, y = 0, z = 0;
    const bool okX = f.Real(x, 515);
    const bool okY = f.Real(y, 516);
    const bool okZ = f.Real(z, 517);
    if (!(okX && okY && okZ)) dropVertices = true;
    if (!dropVertices) p.AddVertex(x, y, z);
  }
  f.Skip();
  if (f.Ended()) return std::nullopt;
  return p;
}

std::optional<TCadCircle> ParseCircle(FieldReader& f, Color defaultFill) {
  TCadCircle c;
  c.FillColor = defaultFill;
  std::uint32_t id = 0;
  f.Signed(c.LayerId, 601);
  f.Unsigned(id, 602);
  f.Real(c.X, 603, true);
  f.Real(c.Y, 604, true);
  f.Real(c.Z, 605, true);
  f.Real(c.Radius, 606, true);
  f.Signed(c.PenColor, 607);
  f.Signed(c.FillColor, 608);
  f.Index(c.Style, 609, kLineStyleCount);
  f.Index(c.Filling, 610, kFillingCount);
  f.Real(c.Thickness, 611);
  FlagBlock(f, c, 612);
  f.Skip();
  if (f.Drop()) return std::nullopt;
  return c;
}

std::optional<TCadText> ParseText(FieldReader& f, Color defaultFill) {
  TCadText t;
  t.FillColor = defaultFill;
  std::uint32_t id = 0;
  f.Signed(t.LayerId, 901);
  f.Unsigned(id, 902);
  f.Real(t.X, 903, true);
  f.Real(t.Y, 904, true);
  f.Real(t.Z, 905, true);
  f.Real(t.Angle, 906, true);
  f.String(t.Text, 907);
  f.String(t.FontName, 908);
  f.Real(t.Size, 909, true);
  f.Signed(t.PenColor, 910);
  f.Index(t.FontStyle, 911, kFontStyleCount);
  f.Signed(t.FillColor, 912);
  f.Index(t.Filling, 913, kFillingCount);
  f.Unsigned(t.FixedSize, 914);
  f.Flag(t.Deleted, 915);
  f.Flag(t.Visible, 916);
  f.Flag(t.Selected, 917);
  f.Flag(t.Printable, 918);
  f.Skip();
  if (f.Drop()) return std::nullopt;
  return t;
}

void AddRecord(Drawing& d, TCadPoint&& e) { d.AddPoint(std::move(e)); }
void AddRecord(Drawing& d, TCadLine&& e) { d.AddLine(std::move(e)); }
void AddRecord(Drawing& d, TCadPolygon&& e) { d.AddPolygon(std::move(e)); }
void AddRecord(Drawing& d, TCadCircle&& e) { d.AddCircle(std::move(e)); }

template <class T>
void AddWithCache(Drawing& d, std::optional<T> e, const CanvasMapping* m) {
  if (!e) return;
  if (m) FillCanvasCache(*e, *m);
  AddRecord(d, std::move(*e));
}

DrawingReadReport ReadFrom(LineReader& in, Drawing& d, const CanvasMapping* m) {
  DrawingReadReport report;
  report.Opened = true;
  FieldReader f(in, report.Errors);
  TCadPlan& plan = d.CadPlan;
  // A drawing starts with its plan tag (after a byte-order mark some editors
  // add). Anything else (an empty file, a photo, a DXF) is not a drawing: it
  // is refused, so the drawing on screen is kept and never saved over it.
  std::string_view first;
  const bool any = in.Next(first);
  if (any && first.substr(0, 3) == "\xEF\xBB\xBF") first.remove_prefix(3);
  if (!any || !IsTag(first, "@entityplan", "@ENTITYPLAN")) {
    report.Opened = false;
    report.OpenError = "not a drawing file, its first line is not @entityplan";
    d.EnsureLayer();
    return report;
  }
  f.String(plan.Version, 0);
  report.Version = plan.Version;
  if (f.Ended() || plan.Version != kDrawingVersion) return report;

  f.String(plan.ProjectName, 0);
  f.String(plan.ProjectDate, 0);
  f.String(plan.ProjectComment, 0);
  f.Real(plan.Altitude, 1);
  f.Real(plan.ViewOriginX, 2);
  f.Real(plan.ViewOriginY, 3);
  f.Real(plan.ViewReserved, 4);
  f.Real(plan.ViewScale, 5);
  // A scale that is not a positive finite number would make every later
  // view computation divide by zero.
  if (!(plan.ViewScale > 0) || !std::isfinite(plan.ViewScale)) plan.ViewScale = 1.0;
  f.String(plan.CoordinateUnit, 0);
  f.String(plan.DistanceUnit, 0);
  f.String(plan.AngleUnit, 0);
  f.String(plan.AreaUnit, 0);
  f.String(plan.VolumeUnit, 0);
  f.Unsigned(plan.CoordinatePrecision, 6);
  f.Unsigned(plan.AnglePrecision, 7);
  // Precisions beyond 16 decimals carry no information a double holds.
  plan.CoordinatePrecision = std::min<std::uint8_t>(plan.CoordinatePrecision, 16);
  plan.AnglePrecision = std::min<std::uint8_t>(plan.AnglePrecision, 16);
  std::int32_t layerCount = 0;
  f.Signed(layerCount, 8);
  f.Skip();

  std::string_view line;
  while (!f.Ended() && in.Next(line)) {
    f.StartBlock();
    if (IsTag(line, "@entitylayer", "@ENTITYLAYER")) ReadLayer(f, d);
    else if (IsTag(line, "@entitybookmark", "@ENTITYBOOKMARK")) ReadBookmark(f, d);
    else if (IsTag(line, "@entitypoint", "@ENTITYPOINT")) AddWithCache(d, ParsePoint(f), m);
    else if (IsTag(line, "@entityline", "@ENTITYLINE")) AddWithCache(d, ParseLine(f), m);
    else if (IsTag(line, "@entitypolygon", "@ENTITYPOLYGON")) AddWithCache(d, ParsePolygon(f, d.DefaultFillColor), m);
    else if (IsTag(line, "@entitycircle", "@ENTITYCIRCLE")) AddWithCache(d, ParseCircle(f, d.DefaultFillColor), m);
    else if (IsTag(line, "@entitytext", "@ENTITYTEXT")) {
      if (auto t = ParseText(f, d.DefaultFillColor)) d.AddText(std::move(*t));
    }
  }
  d.CurrentLayer = 0;
  d.EnsureLayer();
  report.Cancelled = in.Cancelled();
  return report;
}

}  // namespace

struct EntityBlockReader::Impl {
  Impl(LineReader& in) : fields(in, errors) {}
  std::string errors;
  FieldReader fields;
};

EntityBlockReader::EntityBlockReader(LineReader& in) : impl_(std::make_unique<Impl>(in)) {}
EntityBlockReader::~EntityBlockReader() = default;
bool EntityBlockReader::Ended() const { return impl_->fields.Ended(); }
const std::string& EntityBlockReader::Errors() const { return impl_->errors; }
std::optional<TCadPoint> EntityBlockReader::Point() {
  impl_->fields.StartBlock();
  return ParsePoint(impl_->fields);
}
std::optional<TCadLine> EntityBlockReader::Line() {
  impl_->fields.StartBlock();
  return ParseLine(impl_->fields);
}
std::optional<TCadPolygon> EntityBlockReader::Polygon(Color defaultFill) {
  impl_->fields.StartBlock();
  return ParsePolygon(impl_->fields, defaultFill);
}
std::optional<TCadCircle> EntityBlockReader::Circle(Color defaultFill) {
  impl_->fields.StartBlock();
  return ParseCircle(impl_->fields, defaultFill);
}
std::optional<TCadText> EntityBlockReader::Text(Color defaultFill) {
  impl_->fields.StartBlock();
  return ParseText(impl_->fields, defaultFill);
}

DrawingReadReport ReadDrawing(const std::string& path, Drawing& drawing, const CanvasMapping* mapping,
                              const ProgressCallback* progress) {
  LineReader in;
  if (!in.Open(path)) {
    DrawingReadReport report;
    report.OpenError = in.Error();
    drawing.EnsureLayer();
    return report;
  }
  in.SetProgress(progress);
  DrawingReadReport report = ReadFrom(in, drawing, mapping);
  if (!report.Opened) report.OpenError = path + " : " + report.OpenError;
  // A read that broke off (a read error, an endless line) is no drawing to work on.
  if (report.Opened && !in.Error().empty()) {
    report.Opened = false;
    report.OpenError = path + " : " + in.Error();
  }
  in.FinishProgress();
  // Cancelled at the very first block: the first line was never read.
  report.Cancelled = in.Cancelled();
  return report;
}

bool LooksLikeDrawingFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char head[512];
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  std::string_view text(head, got);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // The plan tag alone on the first line, in either case the reader takes.
  const std::size_t end = text.find_first_of("\r\n");
  if (end == std::string_view::npos || !IsTag(text.substr(0, end), "@entityplan", "@ENTITYPLAN")) return false;
  text.remove_prefix(end);
  if (text.substr(0, 2) == "\r\n") text.remove_prefix(2);
  else text.remove_prefix(1);
  // Then the version line: any short printable text, so that a drawing of
  // another version is still recognised and refused by the reader with its message.
  const std::size_t versionEnd = text.find_first_of("\r\n");
  const std::string_view version = text.substr(0, versionEnd);
  if (version.empty() || version.size() > 64 || (versionEnd == std::string_view::npos && got == sizeof head))
    return false;
  for (char c : version)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

DrawingReadReport ReadDrawingText(std::string text, Drawing& drawing, const CanvasMapping* mapping) {
  LineReader in;
  in.OpenText(std::move(text));
  return ReadFrom(in, drawing, mapping);
}

}  // namespace tavorin
