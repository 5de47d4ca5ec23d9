#include "ui/canvas/image_export.h"

#include <QImageWriter>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <cctype>

#include "engine/model/drawing.h"
#include "ui/canvas/qpainter_canvas.h"

namespace tavorin {

namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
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
  return QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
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
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  return ImageFormatFromName(path.substr(dot + 1));
}

ImageWriteResult WriteImage(const QImage& image, ImageFormat format, const std::string& path) {
  ImageWriteResult result;
  QImage picture = image;
  if (format == ImageFormat::Ico && (image.width() > kMaxIconSide || image.height() > kMaxIconSide))
    picture = image.scaled(kMaxIconSide, kMaxIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  const QString file = QString::fromStdString(path);
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) {
    result.Error = path + " : " + out.errorString().toStdString();
    return result;
  }
  QImageWriter writer(&out, WriterFormat(format));
  if (!writer.write(picture)) {
    result.Error = path + " : " + writer.errorString().toStdString();
    out.cancelWriting();
    return result;
  }
  if (!out.commit()) {
    result.Error = path + " : " + out.errorString().toStdString();
    return result;
  }
  result.Ok = true;
  result.Width = picture.width();
  result.Height = picture.height();
  return result;
}

ImageExportResult ExportImage(Drawing& drawing, ImageFormat format, int width, int height, const std::string& path,
                              Color selectionColor) {
  ImageExportResult result;
  result.Count = drawing.CountNotDeleted().Total();
  QImage picture = NewDrawingBitmap(width, height);
  picture.fill(Qt::white);
  RenderToImage(drawing, picture, RenderOptions{kWhite, selectionColor});
  result.Write = WriteImage(picture, format, path);
  return result;
}

void SetImageExporters(FormatTable& table, std::function<QSize()> size, std::function<Color()> selectionColor) {
  for (const char* id : {"bmp", "png", "jpg", "pnm", "xpm", "ico"}) {
    const ImageFormat format = *ImageFormatFromName(id);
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
