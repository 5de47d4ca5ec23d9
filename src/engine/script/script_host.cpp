/*
 * Connects the script engine to a drawing and to the person running it. LoadAndRunScript reads the
 * file and passes its text to RunScriptText, which sets up a fresh engine, registers the
 * callbacks, compiles, and executes only when compiling succeeded. Each drawing callback checks
 * its coordinates, takes a new entity from the drawing, copies the current layer's flags, sets the
 * fixed properties and hands the stored slot to Added. The callbacks keep references to the
 * drawing, io, options and result, so these have to outlive the engine.
 */
#include "engine/script/script_host.h"

#include <cmath>
#include <fstream>
#include <istream>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>

#include "engine/model/drawing.h"
#include "engine/model/measure.h"
#include "engine/model/numbers.h"
#include "engine/script/text_format.h"

namespace tavorin {

void StreamScriptIo::ShowText(const std::string& message) { out_ << message << '\n' << std::flush; }

std::optional<std::string> StreamScriptIo::InputText(const std::string& prompt) {
  if (prompts_) *prompts_ << prompt << '\n' << std::flush;
  std::string line;
  // A last line without a line break still counts as an answer; at the end of input getline fails
  // only when no character was left to read.
  if (!std::getline(in_, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The direction from the first to the second corner decides which neighbour comes next, so the
// ring stays clockwise wherever the second corner lies. From (0,0) to (10,5) the direction is
// north-east and the ring is (0,0), (0,5), (10,5), (10,0); from (0,0) to (10,-5) it is south-east
// and gives (0,0), (10,0), (10,-5), (0,-5).
RectangleCorners RectangleVertexOrder(double x1, double y1, double x2, double y2) {
  const double a = AzimuthDegrees(x1, y1, x2, y2);
  // Towards north-east or south-west the ring goes first along Y, otherwise first along X.
  if ((a >= 0 && a <= 90) || (a > 180 && a <= 270)) return RectangleCorners{{x1, x1, x2, x2}, {y1, y2, y2, y1}};
  return RectangleCorners{{x1, x2, x2, x1}, {y1, y1, y2, y2}};
}

namespace {

// Adds the script's entities: on the current layer with its flags, UseZ 0,
// and fixed properties (white, thinnest, plain) whatever the current ones are.
class DrawingFunctions {
 public:
  DrawingFunctions(Drawing& drawing, const ScriptRunOptions& options, ScriptRunResult& counts)
      : drawing_(drawing), options_(options), counts_(counts) {}

  ScriptValue DrawPoint(std::span<ScriptValue> a) {
    if (auto error = CheckFinite("drawpoint", a)) return *error;
    TCadPoint p = drawing_.NewPoint();
    TakeLayerFlags(p);
    p.X = a[0].AsReal();
    p.Y = a[1].AsReal();
    p.Z = a[2].AsReal();
    p.Name.clear();
    p.Code.clear();
    p.Comment.clear();
    p.Nature = NatureCad;
    p.Symbol = SymbolDot;
    p.Size = 1.0;
    p.PenColor = kWhite;
    p.Style = StyleSolid;
    p.Thickness = kDefaultThickness;
    if (options_.canvas) FillCanvasCache(p, *options_.canvas);
    return Added(ScriptEntityKind::Point, drawing_.AddPoint(std::move(p)), "points", counts_.pointsAdded);
  }

  ScriptValue DrawLine(std::span<ScriptValue> a) {
    if (auto error = CheckFinite("drawline", a)) return *error;
    TCadLine l = drawing_.NewLine();
    TakeLayerFlags(l);
    l.X1 = a[0].AsReal();
    l.Y1 = a[1].AsReal();
    l.Z1 = a[2].AsReal();
    l.X2 = a[3].AsReal();
    l.Y2 = a[4].AsReal();
    l.Z2 = a[5].AsReal();
    l.PenColor = kWhite;
    l.Style = StyleSolid;
    l.Thickness = kDefaultThickness;
    l.Stage = 2;
    if (options_.canvas) FillCanvasCache(l, *options_.canvas);
    return Added(ScriptEntityKind::Line, drawing_.AddLine(std::move(l)), "lines", counts_.linesAdded);
  }

  // z2 is not used: every corner lies at z1.
  ScriptValue DrawRectangle(std::span<ScriptValue> a) {
    // The check covers a[5] as well, so a NaN in z2 stops the script although no corner uses it.
    if (auto error = CheckFinite("drawrectangle", a)) return *error;
    TCadPolygon p = drawing_.NewPolygon();
    TakeLayerFlags(p);
    const double z = a[2].AsReal();
    const RectangleCorners c = RectangleVertexOrder(a[0].AsReal(), a[1].AsReal(), a[3].AsReal(), a[4].AsReal());
    for (int i = 0; i < 4; ++i) p.AddVertex(c.x[i], c.y[i], z);
    p.Closed = 1;
    p.PenColor = kWhite;
    p.FillColor = kWhite;
    p.Style = StyleSolid;
    p.Filling = FillClear;
    p.Thickness = kDefaultThickness;
    if (options_.canvas) FillCanvasCache(p, *options_.canvas);
    return Added(ScriptEntityKind::Polygon, drawing_.AddPolygon(std::move(p)), "polygons", counts_.rectanglesAdded);
  }

  ScriptValue DrawText(std::span<ScriptValue> a) {
    if (auto error = CheckFinite("drawtext", a.first(3))) return *error;
    TCadText t = drawing_.NewText();
    TakeLayerFlags(t);
    t.X = a[0].AsReal();
    t.Y = a[1].AsReal();
    t.Z = a[2].AsReal();
    t.Text = a[3].AsString();
    t.FontName = "Arial";
    t.Size = 1.0;
    t.FixedSize = 0;
    t.Angle = 0;
    t.PenColor = kWhite;
    t.FillColor = kWhite;
    t.FontStyle = FontNone;
    t.Filling = FillClear;
    return Added(ScriptEntityKind::Text, drawing_.AddText(std::move(t)), "texts", counts_.textsAdded);
  }

 private:
  // A coordinate that is no number would make the entity impossible to draw and to save.
  static std::optional<ScriptValue> CheckFinite(const char* function, std::span<ScriptValue> a) {
    // Integer values pass untested because they cannot hold NaN or infinity. The first bad value
    // ends the check.
    for (const ScriptValue& v : a)
      if (v.Type() == ScriptType::Real && !std::isfinite(v.AsReal()))
        return ScriptValue::Error(std::string(function) + ": the coordinates must be finite numbers");
    return std::nullopt;
  }

  template <class T>
  void TakeLayerFlags(T& e) {
    // A drawing always has its current layer; one read without any gets its first layer here.
    if (!drawing_.CadLayers.Exists(drawing_.CurrentLayer)) drawing_.EnsureLayer();
    const TCadLayer& layer = drawing_.CadLayers[drawing_.CurrentLayer];
    e.LayerId = layer.Id;
    // Compiled in only for entity types that have a UseZ member, so one template serves the four
    // entities.
    if constexpr (requires { e.UseZ; }) e.UseZ = 0;
    e.Deleted = layer.Deleted;
    e.Visible = layer.Visible;
    e.Selected = layer.Selected;
    e.Printable = layer.Printable;
  }

  // Last step of the four draw functions. Slot 0 means the store refused the entity and becomes a
  // run-time error. Otherwise the counter goes up before the listener is called, so a listener
  // reading the totals already sees this entity.
  ScriptValue Added(ScriptEntityKind kind, std::uint32_t slot, const char* what, std::uint32_t& count) {
    if (slot == 0) return ScriptValue::Error(std::string("The drawing cannot hold more ") + what);
    ++count;
    if (options_.entityAdded) options_.entityAdded(kind, slot);
    return ScriptValue();
  }

  Drawing& drawing_;
  const ScriptRunOptions& options_;
  ScriptRunResult& counts_;
};

}  // namespace

void RegisterDrawingFunctions(ScriptEngine& engine, Drawing& drawing, ScriptIo& io, const ScriptRunOptions& options,
                              ScriptRunResult& counts) {
  // Shared ownership, because the four draw callbacks each capture this object and it has to live
  // on after this function returns, until the engine drops the last of them.
  auto functions = std::make_shared<DrawingFunctions>(drawing, options, counts);
  engine.RegisterFunction(kShowTextDeclaration, [&io](std::span<ScriptValue> a) {
    io.ShowText(a[0].AsString());
    return ScriptValue();
  });
  engine.RegisterFunction(kInputTextDeclaration, [&io](std::span<ScriptValue> a) {
    // Cancelling gives the script an empty string here and the run goes on, whereas the two
    // numeric inputs below stop the script with an error.
    return ScriptValue::String(io.InputText(a[0].AsString()).value_or(std::string()));
  });
  engine.RegisterFunction(kInputIntegerDeclaration, [&io](std::span<ScriptValue> a) {
    const std::optional<std::string> answer = io.InputText(a[0].AsString());
    if (!answer) return ScriptValue::Error("inputinteger: the input was cancelled");
    const auto v = script::ParseIntText(*answer);
    // ParseIntText accepts the 64-bit range, but the function is declared as longint, so
    // 2147483648 parses and is then refused. Text such as '$FF' is accepted as 255.
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
      return ScriptValue::Error("inputinteger: '" + *answer + "' is not a valid integer value");
    return ScriptValue::Integer(*v);
  });
  engine.RegisterFunction(kInputDoubleDeclaration, [&io](std::span<ScriptValue> a) {
    const std::optional<std::string> answer = io.InputText(a[0].AsString());
    if (!answer) return ScriptValue::Error("inputdouble: the input was cancelled");
    const auto v = ParseReal(TrimBlanks(*answer));
    if (!v) return ScriptValue::Error("inputdouble: '" + *answer + "' is not a valid floating point value");
    return ScriptValue::Real(*v);
  });
  engine.RegisterFunction(kDrawPointDeclaration,
                          [functions](std::span<ScriptValue> a) { return functions->DrawPoint(a); });
  engine.RegisterFunction(kDrawLineDeclaration, [functions](std::span<ScriptValue> a) { return functions->DrawLine(a); });
  engine.RegisterFunction(kDrawRectangleDeclaration,
                          [functions](std::span<ScriptValue> a) { return functions->DrawRectangle(a); });
  engine.RegisterFunction(kDrawTextDeclaration, [functions](std::span<ScriptValue> a) { return functions->DrawText(a); });
}

ScriptRunResult RunScriptText(std::string_view text, Drawing& drawing, ScriptIo& io, const ScriptRunOptions& options) {
  // Declared before the engine so that it is destroyed after it; the registered callbacks write
  // their counts straight into this object.
  ScriptRunResult result;
  ScriptEngine engine;
  engine.SetLimits(options.limits);
  RegisterDrawingFunctions(engine, drawing, io, options, result);
  result.compiled = engine.Compile(text);
  if (result.compiled) result.ok = engine.Execute();
  result.messages = engine.Messages();
  return result;
}

ScriptRunResult LoadAndRunScript(const std::filesystem::path& file, Drawing& drawing, ScriptIo& io,
                                 const ScriptRunOptions& options) {
  drawing.DrawingModified = true;
  std::error_code ec;
  std::ifstream in;
  // Some platforms let a stream open a directory; skipping the open leaves the stream closed, so a
  // directory is reported like a missing file. The ec overload keeps is_directory from throwing.
  if (!std::filesystem::is_directory(file, ec)) in.open(file, std::ios::binary);
  std::ostringstream text;
  // An empty file sets the fail state of `text`, not of `in`, so it passes the check below and is
  // compiled as empty text.
  if (in.is_open()) text << in.rdbuf();
  if (!in.is_open() || in.bad()) {
    ScriptRunResult result;
    result.messages.push_back(ScriptMessage{ScriptMessage::Kind::CompileError, 0, 0,
                                            "Can not open the file  " + file.string()});
    return result;
  }
  return RunScriptText(text.str(), drawing, io, options);
}

}  // namespace tavorin
