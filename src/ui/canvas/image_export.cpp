/*
 * Draws a drawing into an off-screen picture and saves that picture in one of six raster formats.
 * An export fills a white picture, renders onto it, encodes it in memory and only then opens the
 * target file. Encoding and file errors come back as text in the result, and the exporters
 * registered in the format table copy that result into their report.
 */
#include "ui/canvas/image_export.h"

#include <QImageWriter>
#include <QBuffer>
#include <QString>
#include <algorithm>
#include <cctype>

#include "engine/io/line_io.h"
#include "engine/model/cores.h"
#include "engine/model/drawing.h"
#include "ui/canvas/png_encoder.h"
#include "ui/canvas/qpainter_canvas.h"

namespace tavorin {

namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: std::toupper is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Qt's writer names; ".pnm" is no suffix Qt knows, so PNM is written as binary PPM by name.
const char* WriterFormat(ImageFormat f) {
  switch (f) {
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Jpg: return "JPEG";
    case ImageFormat::Pnm: return "PPM";
    case ImageFormat::Xpm: return "XPM";
    case ImageFormat::Ico: return "ICO";
  }
  return "PNG";
}

}  // namespace

QImage NewDrawingBitmap(int width, int height) {
  // Sides are raised to at least 1, so a canvas of 0 x 300 gives a 1 x 300 bitmap rather than a
  // null image that cannot be painted on.
  return NewBitmap(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
}

void RenderToImage(Drawing& drawing, QImage& image, const RenderOptions& options, const TemporaryEntities& temporary) {
  QPainterCanvas canvas(image);
  RedrawDrawing(drawing, canvas, options, temporary);
}

std::optional<ImageFormat> ImageFormatFromName(std::string_view name) {
  const std::string n = Upper(name);
  if (n == "BMP") return ImageFormat::Bmp;
  if (n == "PNG") return ImageFormat::Png;
  if (n == "JPG" || n == "JPEG") return ImageFormat::Jpg;
  if (n == "PNM" || n == "PPM") return ImageFormat::Pnm;
  if (n == "XPM") return ImageFormat::Xpm;
  if (n == "ICO") return ImageFormat::Ico;
  return std::nullopt;
}

std::optional<ImageFormat> ImageFormatFromPath(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.find_last_of("/\\");
  // A dot before the last separator belongs to a folder: in "/maps.v2/plan" the dot is at 5 and
  // the slash at 8, so there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  return ImageFormatFromName(path.substr(dot + 1));
}

ImageWriteResult WriteImage(const QImage& image, ImageFormat format, const std::string& path) {
  ImageWriteResult result;
  QImage picture = image;
  // Small icons are never enlarged; 1024 x 512 becomes 256 x 128.
  if (format == ImageFormat::Ico && (image.width() > kMaxIconSide || image.height() > kMaxIconSide))
    picture = image.scaled(kMaxIconSide, kMaxIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // The picture is encoded in memory and written the way every other file of
  // the program is: into a temporary file beside the target, renamed over it
  // once complete, so a failed write never leaves half a picture in place of
  // the old one.
  QByteArray bytes;
  // EncodePng gives nothing for pictures it does not take or when compression fails; Qt's writer
  // then encodes the PNG below.
  const std::optional<QByteArray> png =
      format == ImageFormat::Png ? EncodePng(picture, static_cast<int>(UsableCores())) : std::nullopt;
  if (png) {
    bytes = *png;
  } else {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, WriterFormat(format));
    // Returning here, before the output file is opened, leaves the target untouched when encoding
    // fails.
    if (!writer.write(picture)) {
      result.Error = path + " : " + writer.errorString().toStdString();
      return result;
    }
  }
  AtomicTextWriter out;
  if (!out.Open(path)) {
    result.Error = out.Error();
    return result;
  }
  out.Buffer().assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (!out.Commit()) {
    result.Error = out.Error();
    return result;
  }
  result.Ok = true;
  // Taken from the picture, not the image passed in, so a scaled icon reports its reduced size.
  result.Width = picture.width();
  result.Height = picture.height();
  return result;
}

ImageExportResult ExportImage(Drawing& drawing, ImageFormat format, int width, int height, const std::string& path,
                              Color selectionColor) {
  ImageExportResult result;
  // Counted before the write, so the count is filled in even when the write fails.
  result.Count = drawing.CountNotDeleted().Total();
  QImage picture = NewDrawingBitmap(width, height);
  picture.fill(Qt::white);
  RenderToImage(drawing, picture, RenderOptions{kWhite, selectionColor});
  result.Write = WriteImage(picture, format, path);
  return result;
}

void SetImageExporters(FormatTable& table, std::function<QSize()> size, std::function<Color()> selectionColor) {
  for (const char* id : {"bmp", "png", "jpg", "pnm", "xpm", "ico"}) {
    // Dereferenced unchecked, so each id in the list must be a name ImageFormatFromName accepts.
    const ImageFormat format = *ImageFormatFromName(id);
    // The callbacks are captured by copy because the exporter outlives this call; whatever they
    // refer to must live as long as the table can run it.
    table.SetExporter(id, [format, size, selectionColor](Drawing& drawing, const std::string& file,
                                                         const ExchangeOptions&) {
      const QSize picture = size();
      const ImageExportResult r =
          ExportImage(drawing, format, picture.width(), picture.height(), file, selectionColor());
      ExportReport report;
      report.Written = r.Write.Ok;
      report.Error = r.Write.Error;
      report.Count = r.Count;
      return report;
    });
  }
}

}  // namespace tavorin
