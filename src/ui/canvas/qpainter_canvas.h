#pragma once
// QPainterCanvas: the Canvas drawn with QPainter, on the drawing bitmap (a
// QImage), in a widget's paint event, or on a QPrinter. It keeps the pen,
// brush, font and background of the Canvas model and only hands Qt what
// changed, so a redraw of many entities in a few colours stays cheap.
//
// Pixel conventions follow the Canvas contract: aliased drawing, lines without
// their end pixel, rectangles and ellipses covering l..r-1 x t..b-1, XOR and
// NOT-XOR raster operations where the device supports them (images and
// widgets; a printer draws them as copy). Text is not affected by the pen
// mode. Fonts are sized in points against the device's resolution.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/view/canvas.h"

class QPaintDevice;

namespace tavorin {

QColor ToQColor(Color color);

class QPainterCanvas : public Canvas {
 public:
  // Opens its own painter on the device for the canvas's lifetime.
  explicit QPainterCanvas(QPaintDevice& device);
  // Draws through a painter the caller opened on `device` (a paint event).
  QPainterCanvas(QPainter& painter, QPaintDevice& device);
  ~QPainterCanvas() override;
  QPainterCanvas(const QPainterCanvas&) = delete;
  QPainterCanvas& operator=(const QPainterCanvas&) = delete;

  bool IsActive() const { return painter_ != nullptr && painter_->isActive(); }
  QPainter& Painter() { return *painter_; }

  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  std::int32_t DotsPerInch() const override { return dpiY_; }
  void SetPen(const Pen& pen) override;
  void SetBrush(const Brush& brush) override;
  void SetFont(const Font& font) override;
  void SetBackground(bool opaque, Color color) override;
  TextExtent MeasureText(std::string_view text) override;

  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
  // Fills the box without the pen and the brush where the painter maps one
  // pixel to one pixel and paints in the copy mode; elsewhere as Canvas does.
  void FillBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, Color color) override;
  void Ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
  void Polygon(std::span<const CanvasPoint> points) override;
  void Polyline(std::span<const CanvasPoint> points) override;
  void TextOut(std::int32_t x, std::int32_t y, std::string_view text) override;
  void TextRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t x,
                std::int32_t y, std::string_view text) override;
  void SetClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
  void ClearClip() override;
  // Bands of a bitmap painted at one pixel per pixel, without transform or clip.
  std::vector<Band> Bands(int count) override;
  bool ThreadsAllowed() const override { return image_ != nullptr; }

 private:
  void Init(QPaintDevice& device);
  void ApplyFont();
  const QString& ToQString(std::string_view text);
  int Advance(const QString& text);
  TextExtent MeasureUncached(std::string_view text);
  // Writes text with its cell's top-left corner at (x, y), optionally cut to `clip`.
  void WriteText(std::int32_t x, std::int32_t y, std::string_view text, const QRect* clip);
  void UseRasterMode(PenMode mode);
  QPolygon& Points(std::span<const CanvasPoint> points);

  // A band: its own copy of another canvas's bitmap, whose rows
  // bandTop_ .. bandBottom_ - 1 it hands back when destroyed.
  std::unique_ptr<QImage> bandImage_;
  QImage* bandOf_ = nullptr;
  std::int32_t bandTop_ = 0, bandBottom_ = 0;
  QImage* image_ = nullptr;  // the device when it is a bitmap
  std::unique_ptr<QPainter> owned_;
  QPainter* painter_ = nullptr;
  std::int32_t width_ = 0, height_ = 0;
  int dpiY_ = 96;
  bool pixelForPixel_ = false;  // the painter maps a pixel to a device pixel
  bool rasterOps_ = false;

  Pen pen_;
  bool penSet_ = false;
  Brush brush_;
  bool brushSet_ = false;
  // The pens and brushes last built, two of each: painting a selected
  // entity turns between its own pen and brush and those of its mark, entity
  // after entity, and building them afresh each time (colour, dashes, shared
  // data taken and given back) cost more than painting the marks.
  struct BuiltPen {
    Pen Key;
    QPen Built;
    bool Made = false;
  };
  struct BuiltBrush {
    Brush Key;
    QBrush Built;
    bool Made = false;
  };
  std::array<BuiltPen, 2> builtPens_;
  std::array<BuiltBrush, 2> builtBrushes_;
  std::size_t nextPen_ = 0, nextBrush_ = 0;
  PenMode appliedMode_ = PenMode::Copy;
  bool opaque_ = false;
  Color background_ = 0;

  Font font_;
  bool fontDirty_ = true;
  QFont qfont_;
  std::unique_ptr<QFontMetrics> metrics_;
  // Fonts taller than the font engine handles are built smaller and drawn scaled up.
  double fontScale_ = 1.0;

  // Measured extents per font (name, size, style) and text: a redraw measures
  // every text, and the same texts come back at the same sizes redraw after
  // redraw. Cleared when it grows past kMaxCachedExtents.
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using ExtentMap = std::unordered_map<std::string, TextExtent, StringHash, std::equal_to<>>;
  std::unordered_map<std::string, ExtentMap, StringHash, std::equal_to<>> extentCache_;
  ExtentMap* fontExtents_ = nullptr;  // the map of the current font, null until needed
  std::size_t cachedExtents_ = 0;
  std::string fontKey_;

  QPolygon polygon_;
  // The last text converted for Qt: measuring and writing a text come in pairs.
  std::string lastText_;
  QString lastQText_;
  int lastAdvance_ = -1;  // of lastQText_ in the current font, -1 when not measured
  Color textPenColor_ = -1;
  QPen textPen_;
  // The clip rectangle set through SetClipRect, restored after clipped text.
  bool userClip_ = false;
  QRect userClipRect_;
};

// A new bitmap of the size and format, its pixels not yet set; a large one
// (several megabytes) in huge pages, which its first painting faults in a few
// times instead of once every 4 KB.
QImage NewBitmap(int width, int height, QImage::Format format);
// A copy of the bitmap (pixels, format, dots per metre) made the same way.
QImage CopyBitmap(const QImage& source);

}  // namespace tavorin
