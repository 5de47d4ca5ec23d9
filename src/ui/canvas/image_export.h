#pragma once
// Pictures of the drawing: the drawing bitmap the window shows, and the image
// export in six raster formats through Qt's image writers.

#include <QImage>
#include <QSize>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/exchange/format_table.h"
#include "engine/view/renderer.h"

namespace tavorin {

class Drawing;

// A bitmap for the drawing: 32-bit RGB, the format the XOR and NOT-XOR raster
// operations work on.
QImage NewDrawingBitmap(int width, int height);
// RedrawDrawing onto the whole image.
void RenderToImage(Drawing& drawing, QImage& image, const RenderOptions& options,
                   const TemporaryEntities& temporary = {});

enum class ImageFormat { Bmp, Png, Jpg, Pnm, Xpm, Ico };
// "BMP", "PNG", "JPG" (or "JPEG"), "PNM", "XPM", "ICO", in any letter case.
std::optional<ImageFormat> ImageFormatFromName(std::string_view name);
// From a file's extension: .bmp .png .jpg .jpeg .pnm .ppm .xpm .ico.
std::optional<ImageFormat> ImageFormatFromPath(std::string_view path);

// An icon holds at most 256 x 256 pixels.
inline constexpr int kMaxIconSide = 256;

struct ImageWriteResult {
  bool Ok = false;
  std::string Error;  // the file name and the writer's reason when Ok is false
  int Width = 0, Height = 0;  // of the picture written
};
// Saves the picture; an icon is first scaled down, keeping its aspect, to fit
// 256 x 256. The file is written beside the target and renamed over it, so a
// failed write leaves an existing file as it was.
ImageWriteResult WriteImage(const QImage& image, ImageFormat format, const std::string& path);

struct ImageExportResult {
  ImageWriteResult Write;
  std::uint32_t Count = 0;  // entities that are not deleted, of all five kinds
};
// The image export: the drawing at the current view on a white picture of the
// canvas's size, with the contrast rules of a white background.
ImageExportResult ExportImage(Drawing& drawing, ImageFormat format, int width, int height, const std::string& path,
                              Color selectionColor);

// Gives the picture rows of a format table ("bmp" ... "ico") their writers:
// ExportImage at the size and with the selection colour the two functions
// give when the export runs (the window's canvas size, a fixed size in batch use).
void SetImageExporters(FormatTable& table, std::function<QSize()> size, std::function<Color()> selectionColor);

}  // namespace tavorin
