#pragma once
// The functions a script gets from the program: two that talk to the person
// (showtext, and the input box behind inputtext, inputinteger, inputdouble)
// and four that add points, lines, rectangles and texts to the drawing.
//
// Entry point for the window and the command-line tool:
//   ScriptRunResult LoadAndRunScript(path, drawing, io, options)
// reads the file, compiles it with the eight functions, runs it and returns
// what happened. It shows nothing itself: the caller shows the first message
// (a compile error, or a run-time error with its position) and repaints.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/canvas_mapping.h"
#include "engine/script/script_engine.h"

namespace tavorin {

class Drawing;

// How a script talks to the person. The window implements it with a message
// box and an input box; the command-line tool with standard output and input.
class ScriptIo {
 public:
  virtual ~ScriptIo() = default;
  // Shows the message in a plain message box and waits for OK.
  virtual void ShowText(const std::string& message) = 0;
  // Asks for a text in an input box with an empty title, `prompt` as its
  // prompt and an empty field. nullopt when the person cancels.
  virtual std::optional<std::string> InputText(const std::string& prompt) = 0;
};

// ScriptIo over streams: ShowText writes the message and a line break to
// `out`, InputText writes its prompt and a line break to `prompts` (when not
// null) and reads one line from `in` (end of input counts as cancel).
class StreamScriptIo : public ScriptIo {
 public:
  StreamScriptIo(std::istream& in, std::ostream& out, std::ostream* prompts) : in_(in), out_(out), prompts_(prompts) {}
  // Prompts go to `out` as well.
  StreamScriptIo(std::istream& in, std::ostream& out) : StreamScriptIo(in, out, &out) {}
  void ShowText(const std::string& message) override;
  std::optional<std::string> InputText(const std::string& prompt) override;

 private:
  std::istream& in_;
  std::ostream& out_;
  std::ostream* prompts_;
};

enum class ScriptEntityKind : std::uint8_t { Point, Line, Polygon, Text };

struct ScriptRunOptions {
  // Called after each entity the script adds, with its store slot, so the
  // caller can draw it at once on the drawing bitmap.
  std::function<void(ScriptEntityKind kind, std::uint32_t slot)> entityAdded;
  // When set, points, lines and rectangles get their canvas cache from it.
  std::optional<CanvasMapping> canvas;
  ScriptLimits limits;
};

struct ScriptRunResult {
  bool compiled = false;  // false: nothing ran (no file, or a compile error)
  bool ok = false;        // compiled and ran to its end
  // The compile error, or the run-time error that stopped the script, with its position.
  std::vector<ScriptMessage> messages;
  std::uint32_t pointsAdded = 0;
  std::uint32_t linesAdded = 0;
  std::uint32_t rectanglesAdded = 0;
  std::uint32_t textsAdded = 0;

  std::uint32_t EntitiesAdded() const { return pointsAdded + linesAdded + rectanglesAdded + textsAdded; }
  // Display text of the first message ("Compile error at line 3, column 5: ..."), empty when none.
  std::string FirstMessage() const { return messages.empty() ? std::string() : messages.front().Display(); }
};

// The declarations the eight functions are registered under.
inline constexpr std::string_view kShowTextDeclaration = "procedure showtext    (message : string)";
inline constexpr std::string_view kInputTextDeclaration = "function  inputtext   (message : string) : string";
inline constexpr std::string_view kInputIntegerDeclaration = "function  inputinteger(message : string) : longint";
inline constexpr std::string_view kInputDoubleDeclaration = "function  inputdouble (message : string) : double";
inline constexpr std::string_view kDrawPointDeclaration = "procedure drawpoint(const x1,y1,z1              : double)";
inline constexpr std::string_view kDrawLineDeclaration = "procedure drawline (const x1,y1,z1,x2,y2,z2     : double)";
inline constexpr std::string_view kDrawRectangleDeclaration =
    "procedure drawrectangle(const x1,y1,z1,x2,y2,z2 : double)";
inline constexpr std::string_view kDrawTextDeclaration = "procedure drawtext(const x1,y1,z1 : double ; s : string)";

// The four corners of the rectangle with opposite corners (x1, y1) and
// (x2, y2), in the order that runs clockwise from the first corner.
struct RectangleCorners {
  double x[4];
  double y[4];
};
RectangleCorners RectangleVertexOrder(double x1, double y1, double x2, double y2);

// Registers the eight functions on `engine`; the entities go to `drawing` and
// are counted in `counts`. Everything passed must outlive the engine's runs.
void RegisterDrawingFunctions(ScriptEngine& engine, Drawing& drawing, ScriptIo& io, const ScriptRunOptions& options,
                              ScriptRunResult& counts);

// Compiles and runs a script text against the drawing (DrawingModified is
// left to the caller).
ScriptRunResult RunScriptText(std::string_view text, Drawing& drawing, ScriptIo& io,
                              const ScriptRunOptions& options = {});

// Reads a script file (".tvs"), marks the drawing modified and runs the
// script. Entities made before a run-time error stay in the drawing.
ScriptRunResult LoadAndRunScript(const std::filesystem::path& file, Drawing& drawing, ScriptIo& io,
                                 const ScriptRunOptions& options = {});

}  // namespace tavorin
