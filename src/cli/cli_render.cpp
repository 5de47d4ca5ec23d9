// tavorin-cli render: the drawing as the canvas shows it, saved as a picture.

#include <QImage>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "engine/io/drawing_file.h"
#include "engine/model/drawing.h"
#include "engine/model/numbers.h"
#include "engine/view/renderer.h"
#include "engine/view/view_transform.h"
#include "ui/canvas/image_export.h"
#include "ui/canvas/qpainter_canvas.h"

namespace tavorin::cli {

namespace {

// Draws a drawing file into a QImage and writes it in the picture format that the output name
// selects. RunRender settles the size, background and format before it loads the drawing, so a
// wrong argument fails early. ReadDrawingForCommand also serves the convert and print commands,
// which rely on it to report why a file was refused. Success leaves through ExitKeepingMemory, so
// only failures return to the caller.
constexpr int kDefaultWidth = 1600, kDefaultHeight = 900;
constexpr int kMaxSide = 16384;

void RenderUsage() {
  std::fputs(
      "usage: tavorin-cli render DRAWING OUT.png [--size WxH] [--zoom-extended] [--background NAME]\n"
      "  OUT: .png .bmp .jpg .pnm .xpm .ico; NAME: Black (default), White, Gray, Silver\n",
      stderr);
}

std::string Lower(std::string s) {
  // The cast matters because std::tolower is undefined for negative values, which a plain char
  // above 127 can have.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The four backgrounds of the Options page.
std::optional<Color> BackgroundNamed(const std::string& name) {
  const std::string n = Lower(name);
  if (n == "black") return kBlack;
  if (n == "white") return kWhite;
  if (n == "gray") return kGray;
  if (n == "silver") return kSilver;
  return std::nullopt;
}

bool ParseSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const auto w = ParseUnsignedInt(text.substr(0, x));
  const auto h = ParseUnsignedInt(text.substr(x + 1));
  // Width and height are assigned only after both numbers pass, so a failure leaves the caller's
  // values alone. The limit also keeps the casts to int exact.
  if (!w || !h || *w < 1 || *h < 1 || *w > kMaxSide || *h > kMaxSide) return false;
  width = static_cast<int>(*w);
  height = static_cast<int>(*h);
  return true;
}

}  // namespace

bool ReadDrawingForCommand(const std::string& path, Drawing& drawing) {
  const DrawingReadReport report = ReadDrawing(path, drawing);
  if (!report.Opened) {
    std::fprintf(stderr, "%s\n", report.OpenError.c_str());
    return false;
  }
  // The version is judged only once the file is known to have opened.
  if (!report.VersionKnown()) {
    std::fprintf(stderr, "%s :  %s  Unknown version of drawing file\n", path.c_str(), report.Version.c_str());
    return false;
  }
  if (!report.Errors.empty()) {
    std::string errors;
    // Dropping the carriage returns leaves plain line feeds for the terminal.
    for (char c : report.Errors)
      if (c != '\r') errors += c;
    std::fprintf(stderr, "Errors in %s\n\n%s", path.c_str(), errors.c_str());
  }
  return true;
}

int RunRender(const Args& args) {
  std::string in, out;
  int width = kDefaultWidth, height = kDefaultHeight;
  bool zoomExtended = false;
  Color background = kBlack;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--size" && i + 1 < args.size()) {
      // The increment has already moved i to the value, so args[i] in the message names the bad
      // size and not the option.
      if (!ParseSize(args[++i], width, height)) {
        std::fprintf(stderr, "tavorin-cli render: bad size %s (WxH, 1 to %d pixels each)\n", args[i].c_str(), kMaxSide);
        return 2;
      }
    } else if (a == "--zoom-extended") {
      zoomExtended = true;
    } else if (a == "--background" && i + 1 < args.size()) {
      const auto color = BackgroundNamed(args[++i]);
      if (!color) {
        std::fprintf(stderr, "tavorin-cli render: unknown background %s\n", args[i].c_str());
        return 2;
      }
      background = *color;
    } else if (!a.empty() && a[0] == '-') {
      RenderUsage();
      return 2;
    } else if (in.empty()) {
      in = a;
    } else if (out.empty()) {
      out = a;
    } else {
      RenderUsage();
      return 2;
    }
  }
  if (in.empty() || out.empty()) {
    RenderUsage();
    return 2;
  }
  const auto format = ImageFormatFromPath(out);
  if (!format) {
    std::fprintf(stderr, "tavorin-cli render: %s : unknown picture format\n", out.c_str());
    return 2;
  }

  Drawing drawing;
  if (!ReadDrawingForCommand(in, drawing)) return 2;
  // The fit must use the same pixel size as the picture below. Without the option the view held in
  // the drawing is kept.
  if (zoomExtended) ZoomExtended(drawing.CadPlan, drawing, width, height, ZoomLimits{});

  QImage picture = NewDrawingBitmap(width, height);
  {
    // The inner block ends the canvas's life before WriteImage reads the picture it draws on.
    QPainterCanvas canvas(picture);
    RedrawWithViewChange(drawing, canvas, RenderOptions{background, kBlue});
  }
  const ImageWriteResult written = WriteImage(picture, *format, out);
  if (!written.Ok) {
    std::fprintf(stderr, "%s\n", written.Error.c_str());
    return 2;
  }
  // The size shown is the one the writer reports, which need not be the one asked for.
  std::printf("Rendered  %u entities to  %s (%d x %d)\n", drawing.CountNotDeleted().Total(), out.c_str(), written.Width,
              written.Height);
  // This call does not return and runs no destructors, so it must stay after the picture is
  // written.
  ExitKeepingMemory(0);
}

}  // namespace tavorin::cli
