/*
 * Turns the calls of the Canvas model into QPainter calls and allocates the bitmaps they paint on.
 * The Set methods compare with the state they keep and pass on changes, so a method that borrows
 * the painter's pen, brush or clip has to put it back. Fonts wait: SetFont marks the font as
 * changed, and ApplyFont builds it when a text is written or its size is not yet in the cache. For
 * threads, Bands hands out canvases on copies of the bitmap, and each copies its rows back when it
 * is destroyed, so the bitmap is complete once they are gone.
 */
#include "ui/canvas/qpainter_canvas.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/model/huge_pages.h"

namespace tavorin {

QImage NewBitmap(int width, int height, QImage::Format format) {
  // Each row is rounded up to whole 32-bit words, as QImage lays out its own rows: 3 pixels of 24
  // bits are 72 bits, (72 + 31) / 32 = 3 words, 12 bytes.
  const qsizetype bytesPerLine =
      ((static_cast<qsizetype>(width) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32) * 4;
  const std::size_t bytes = static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(std::max(height, 0));
  // The sizes are tested before the byte count, which means nothing for a negative width. An empty
  // size gives the null image QImage makes of it.
  if (width <= 0 || height <= 0 || !IsHugeBlock(bytes)) return QImage(width, height, format);
  void* block = AllocateHugeBlock(bytes);
  if (block == nullptr) return QImage(width, height, format);
  // QImage does not own a buffer passed in, so the cleanup function frees the block when the last
  // image sharing it goes. The block must therefore come from an allocator whose memory free()
  // takes.
  return QImage(
      static_cast<uchar*>(block), width, height, bytesPerLine, format, [](void* p) { std::free(p); }, block);
}

QImage CopyBitmap(const QImage& source) {
  QImage copy = NewBitmap(source.width(), source.height(), source.format());
  // One memcpy is right only when both bitmaps have the same row length; a source laid over
  // foreign memory may have another. A null source also ends here and gives a null copy.
  if (copy.isNull() || copy.bytesPerLine() != source.bytesPerLine() || copy.sizeInBytes() != source.sizeInBytes())
    return source.copy();
  std::memcpy(copy.bits(), source.constBits(), static_cast<std::size_t>(source.sizeInBytes()));
  // The memcpy moves nothing but pixels, so the resolution, the pixel ratio and the colour table
  // follow one by one.
  copy.setDotsPerMeterX(source.dotsPerMeterX());
  copy.setDotsPerMeterY(source.dotsPerMeterY());
  copy.setDevicePixelRatio(source.devicePixelRatio());
  copy.setColorTable(source.colorTable());
  return copy;
}

namespace {

// Pixel sizes up to this go straight to the font engine; FreeType's metrics
// overflow somewhere above 20000 pixels, so larger text is drawn from a
// smaller font under a scaling transform.
constexpr double kMaxEnginePixels = 4096;
// Beyond this a pen is wider than any canvas; the raster engine needs a bound.
constexpr std::int32_t kMaxPenWidth = 1 << 16;
// Rectangles are cut to this range before Qt sees them (its integer rectangles
// overflow on spans above 2^31); the part on any real canvas is unchanged.
constexpr std::int64_t kRectLimit = 1 << 24;
// Counts the texts of all fonts together, not of one font.
constexpr std::size_t kMaxCachedExtents = 1'000'000;

// Two clamped edges are at most 2^25 apart, so widths and heights taken from them fit an int.
std::int32_t ClampRect(std::int64_t v) { return static_cast<std::int32_t>(std::clamp(v, -kRectLimit, kRectLimit)); }

// Dash patterns in units of the pen width: long enough to read as dashes and
// dots on screen at the usual 1-pixel width.
const QVector<qreal>& DashPattern(std::uint8_t style) {
  // The numbers alternate between drawn and skipped lengths. At width 1, {9, 6, 3, 6} draws 9
  // pixels, skips 6, draws 3, skips 6 and starts again after 24. The vectors are static so that
  // they are built once and can be returned by reference.
  static const QVector<qreal> dash{18, 6};
  static const QVector<qreal> dot{3, 3};
  static const QVector<qreal> dashDot{9, 6, 3, 6};
  static const QVector<qreal> dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case StyleDash: return dash;
    case StyleDot: return dot;
    case StyleDashDot: return dashDot;
    default: return dashDotDot;
  }
}

Qt::BrushStyle BrushStyleOf(std::uint8_t filling) {
  switch (filling) {
    case FillSolid: return Qt::SolidPattern;
    case FillHorizontal: return Qt::HorPattern;
    case FillVertical: return Qt::VerPattern;
    case FillDiagonal1: return Qt::FDiagPattern;  // "\" falling from upper left to lower right
    case FillDiagonal2: return Qt::BDiagPattern;  // "/" rising from lower left to upper right
    case FillCross: return Qt::CrossPattern;
    case FillDiagonalCross: return Qt::DiagCrossPattern;
    default: return Qt::NoBrush;
  }
}

}  // namespace

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. Bits above the low 24
// are dropped.
QColor ToQColor(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QPainterCanvas::QPainterCanvas(QPaintDevice& device) : owned_(std::make_unique<QPainter>()) {
  // begin() can fail; Init then stops after the sizes, and IsActive tells the caller.
  owned_->begin(&device);
  painter_ = owned_.get();
  Init(device);
}

QPainterCanvas::QPainterCanvas(QPainter& painter, QPaintDevice& device) : painter_(&painter) { Init(device); }

QPainterCanvas::~QPainterCanvas() {
  // The painter is ended before the rows are copied, so that what it painted is complete in the
  // band's bitmap. A borrowed painter stays open for its owner.
  if (owned_ && owned_->isActive()) owned_->end();
  if (bandOf_ != nullptr && bandImage_ != nullptr && bandTop_ < bandBottom_) {
    // The band's rows go back into the bitmap it was cut from (whose painter,
    // begun before, writes straight into the same memory).
    const qsizetype line = std::min(bandOf_->bytesPerLine(), bandImage_->bytesPerLine());
    // bits() would detach a shared image and move its pixels to new memory, while the painter
    // begun earlier went on writing to the old. constBits() with the cast keeps the address. The
    // bitmap must outlive its bands.
    uchar* to = const_cast<uchar*>(bandOf_->constBits());
    const uchar* from = bandImage_->constBits();
    for (std::int32_t y = bandTop_; y < bandBottom_; ++y)
      std::memcpy(to + y * bandOf_->bytesPerLine(), from + y * bandImage_->bytesPerLine(),
                  static_cast<std::size_t>(line));
  }
}

std::vector<Canvas::Band> QPainterCanvas::Bands(int count) {
  std::vector<Band> bands;
  // An empty result means no bands. The last test leaves at least two rows to each band.
  if (count < 2 || image_ == nullptr || !IsActive() || image_->devicePixelRatio() != 1.0 ||
      !painter_->transform().isIdentity() || painter_->hasClipping() || image_->height() != height_ ||
      image_->width() != width_ || height_ < 2 * count)
    return bands;
  // A band paints a whole copy of the bitmap, so that every primitive is cut
  // at the very edges it is cut at here and lands on the same pixels; only
  // its own rows are taken back.
  for (int k = 0; k < count; ++k) {
    // Multiplying before dividing makes each band start where the last one stopped and the final
    // one end at the height: 10 rows in 3 bands give 0..3, 3..6 and 6..10, the end not included.
    const std::int32_t top = height_ * k / count, bottom = height_ * (k + 1) / count;
    if (k == 0) {
      // The first band carries no canvas, which saves one copy of the bitmap.
      bands.push_back(Band{nullptr, top, bottom});
      continue;
    }
    // The copy holds what has been painted so far. The new canvas takes over neither pen, brush,
    // font nor background, so these must be set on it again.
    auto copy = std::make_unique<QImage>(CopyBitmap(*image_));
    auto band = std::make_unique<QPainterCanvas>(*copy);
    // Moving the pointer leaves the QImage at its address, so the painter already begun on it
    // stays valid.
    band->bandImage_ = std::move(copy);
    band->bandOf_ = image_;
    band->bandTop_ = top;
    band->bandBottom_ = bottom;
    // Texts must get the same font size in each band. Setting this after the constructor is early
    // enough, as the font is built at its first use.
    band->dpiY_ = dpiY_;
    bands.push_back(Band{std::move(band), top, bottom});
  }
  return bands;
}

void QPainterCanvas::Init(QPaintDevice& device) {
  if (device.devType() == QInternal::Image) image_ = static_cast<QImage*>(&device);
  // Logical pixels: on a high-DPI bitmap the painter scales by the device
  // pixel ratio, so the drawing keeps its pixel geometry and stays sharp.
  const qreal ratio = device.devicePixelRatio() > 0 ? device.devicePixelRatio() : 1.0;
  width_ = qRound(device.width() / ratio);
  height_ = qRound(device.height() / ratio);
  dpiY_ = device.logicalDpiY() > 0 ? device.logicalDpiY() : 96;
  pixelForPixel_ = ratio == 1.0;
  // An inactive painter has no engine to ask; the sizes and the resolution above are set all the
  // same.
  if (!painter_->isActive()) return;
  painter_->setRenderHint(QPainter::Antialiasing, false);
  rasterOps_ = painter_->paintEngine() && painter_->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
  painter_->setBackgroundMode(Qt::TransparentMode);
}

void QPainterCanvas::UseRasterMode(PenMode mode) {
  // Without raster operations the mode is not recorded either: appliedMode_ stays Copy, which is
  // what the device really does and what FillBox tests.
  if (!rasterOps_ || mode == appliedMode_) return;
  appliedMode_ = mode;
  switch (mode) {
    case PenMode::Copy: painter_->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    case PenMode::Xor: painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case PenMode::NotXor: painter_->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
  }
}

namespace {

// The entry of `built` made for `key`, made by `build` into the oldest entry
// when none was.
template <class Built, std::size_t N, class Key, class Build>
auto& BuiltFor(std::array<Built, N>& built, std::size_t& next, const Key& key, Build&& build) {
  // With two entries, pens A, B, A, B are built once each; a third one, C, then replaces A. A hit
  // does not make an entry younger. The reference returned holds until its entry is built anew.
  for (Built& b : built)
    if (b.Made && b.Key == key) return b.Built;
  Built& b = built[next];
  next = (next + 1) % N;
  b = Built{key, build(), true};
  return b.Built;
}

}  // namespace

void QPainterCanvas::SetPen(const Pen& pen) {
  // penSet_ lets the first call through even when the pen equals the default one, since the
  // painter does not have it yet.
  if (penSet_ && pen == pen_) return;
  pen_ = pen;
  penSet_ = true;
  painter_->setPen(BuiltFor(builtPens_, nextPen_, pen, [&pen] {
    // A width of 0 becomes 1, as Qt gives width 0 a meaning of its own (a cosmetic pen); 100000
    // becomes 65536.
    const int width = std::clamp(pen.Width, 1, kMaxPenWidth);
    QPen q(ToQColor(pen.PenColor), width);
    if (pen.Style != StyleSolid) q.setDashPattern(DashPattern(pen.Style));
    // A 1-pixel line leaves out its end pixel; wide pens end round.
    if (width == 1) {
      q.setCapStyle(Qt::FlatCap);
      q.setJoinStyle(Qt::MiterJoin);
    } else {
      q.setCapStyle(Qt::RoundCap);
      q.setJoinStyle(Qt::RoundJoin);
    }
    return q;
  }));
  // A QPen has no raster mode, so it is set on the painter even when the pen itself came from the
  // built ones.
  UseRasterMode(pen.Mode);
}

void QPainterCanvas::SetBrush(const Brush& brush) {
  if (brushSet_ && brush == brush_) return;
  brush_ = brush;
  brushSet_ = true;
  painter_->setBrush(BuiltFor(builtBrushes_, nextBrush_, brush, [&brush] {
    const Qt::BrushStyle style = BrushStyleOf(brush.Filling);
    return style == Qt::NoBrush ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush.BrushColor), style);
  }));
}

void QPainterCanvas::SetBackground(bool opaque, Color color) {
  // No flag for a first call is needed: Init starts transparent, as opaque_ does, and turning
  // opaque sets the colour along with the mode.
  if (opaque == opaque_ && color == background_) return;
  opaque_ = opaque;
  background_ = color;
  painter_->setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
  painter_->setBackground(QBrush(ToQColor(color)));
}

void QPainterCanvas::SetFont(const Font& font) {
  // Colour and orientation are left out because they change neither the QFont nor the extents;
  // WriteText reads them when it writes. The extent map belongs to the old font and is let go.
  if (font.Name != font_.Name || font.Size != font_.Size || font.Style != font_.Style) {
    fontDirty_ = true;
    fontExtents_ = nullptr;
  }
  font_ = font;
}

void QPainterCanvas::ApplyFont() {
  if (!fontDirty_) return;
  fontDirty_ = false;
  QFont f(QString::fromStdString(font_.Name));
  // 12 points at 96 dpi are 16 pixels and go through unscaled. 9000 points are 12000 pixels: the
  // scale becomes 12000 / 4096 = 2.93 and the font is built at 3072 points.
  const double pixels = std::max(1, font_.Size) * static_cast<double>(dpiY_) / 72.0;
  fontScale_ = pixels > kMaxEnginePixels ? pixels / kMaxEnginePixels : 1.0;
  if (fontScale_ == 1.0) f.setPointSize(std::max(1, font_.Size));
  else f.setPointSizeF(std::max(1, font_.Size) / fontScale_);
  const FontStyleBits bits = FontStyleBitsOf(font_.Style);
  f.setBold(bits.Bold);
  f.setItalic(bits.Italic);
  f.setUnderline(bits.Underline);
  f.setStrikeOut(bits.StrikeOut);
  qfont_ = f;
  metrics_ = std::make_unique<QFontMetrics>(qfont_, painter_->device());
  // The stored advance was measured in the old font; the converted text itself stays good.
  lastAdvance_ = -1;
  painter_->setFont(qfont_);
}

const QString& QPainterCanvas::ToQString(std::string_view text) {
  // The reference returned holds until another text is converted. WriteText keeps it across
  // MeasureText, which works because both pass the same text.
  if (text != lastText_) {
    lastText_.assign(text);
    lastQText_ = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    lastAdvance_ = -1;
  }
  return lastQText_;
}

int QPainterCanvas::Advance(const QString& text) {
  // Comparing addresses first spares the text comparison when the argument came from ToQString.
  if (&text == &lastQText_ || text == lastQText_) {
    if (lastAdvance_ < 0) lastAdvance_ = metrics_->horizontalAdvance(lastQText_);
    return lastAdvance_;
  }
  return metrics_->horizontalAdvance(text);
}

TextExtent QPainterCanvas::MeasureText(std::string_view text) {
  if (!fontExtents_) {
    // The separators keep the parts from running together: without them name "F1" at size 2 and
    // name "F" at size 12 would both begin with "F12".
    fontKey_.assign(font_.Name);
    fontKey_ += '\x1f';
    fontKey_ += std::to_string(font_.Size);
    fontKey_ += '\x1f';
    fontKey_ += std::to_string(font_.Style);
    // The pointer survives later insertions, since an unordered_map does not move its elements;
    // clear() alone ends it.
    fontExtents_ = &extentCache_[fontKey_];
  }
  // A hit returns without building the QFont, so after MeasureText the font may still be
  // unapplied.
  if (const auto it = fontExtents_->find(text); it != fontExtents_->end()) return it->second;
  const TextExtent extent = MeasureUncached(text);
  // Clearing destroys the map fontExtents_ points to, so it is fetched again. fontKey_ still names
  // the current font, as it was written when the pointer was last set.
  if (cachedExtents_ >= kMaxCachedExtents) {
    extentCache_.clear();
    cachedExtents_ = 0;
    fontExtents_ = &extentCache_[fontKey_];
  }
  fontExtents_->emplace(std::string(text), extent);
  ++cachedExtents_;
  return extent;
}

TextExtent QPainterCanvas::MeasureUncached(std::string_view text) {
  ApplyFont();
  const QString& q = ToQString(text);
  const double width = Advance(q), height = metrics_->height();
  if (fontScale_ == 1.0) return TextExtent{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
  // The font was built smaller by fontScale_, so its size is multiplied back: 1000 at a scale of
  // 2.93 gives 2930. The bound of 2e9 keeps the result within 32 bits.
  return TextExtent{static_cast<std::int32_t>(std::lround(std::min(width * fontScale_, 2e9))),
                    static_cast<std::int32_t>(std::lround(std::min(height * fontScale_, 2e9)))};
}

void QPainterCanvas::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (x1 == x2 && y1 == y2) return;  // an empty segment paints nothing
  painter_->drawLine(x1, y1, x2, y2);
}

void QPainterCanvas::FillBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                             Color color) {
  if (!pixelForPixel_ || appliedMode_ != PenMode::Copy || !painter_->transform().isIdentity()) {
    Canvas::FillBox(left, top, right, bottom, color);
    return;
  }
  // 64 bits, because right - left can exceed an int32 when the edges have opposite signs.
  std::int64_t l = std::min(left, right), r = std::max(left, right);
  std::int64_t t = std::min(top, bottom), b = std::max(top, bottom);
  if (r - l < 1 || b - t < 1) return;
  l = ClampRect(l), r = ClampRect(r), t = ClampRect(t), b = ClampRect(b);
  painter_->fillRect(QRect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t)),
                     ToQColor(color));
}

void QPainterCanvas::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  std::int64_t l = std::min(left, right), r = std::max(left, right);
  std::int64_t t = std::min(top, bottom), b = std::max(top, bottom);
  if (r - l < 1 || b - t < 1) return;
  l = ClampRect(l), r = ClampRect(r), t = ClampRect(t), b = ClampRect(b);
  // A 1-pixel outline covers one pixel more than the QRect's width, hence the -1: edges 10 and 20
  // give width 9 and paint columns 10 to 19.
  const QRect outline(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l - 1),
                      static_cast<int>(b - t - 1));
  if (pen_.Mode != PenMode::Copy && brush_.Filling != FillClear) {
    // Under XOR the fill and the outline must not cover the same pixel twice.
    const QBrush brush = painter_->brush();
    const QPen pen = painter_->pen();
    painter_->setPen(Qt::NoPen);
    if (r - l > 2 && b - t > 2)
      painter_->drawRect(QRect(outline.left() + 1, outline.top() + 1, outline.width() - 1, outline.height() - 1));
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawRect(outline);
    painter_->setBrush(brush);
    return;
  }
  painter_->drawRect(outline);
}

void QPainterCanvas::Ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  const double l = std::min(left, right), r = std::max(left, right);
  const double t = std::min(top, bottom), b = std::max(top, bottom);
  if (r - l < 1 || b - t < 1) return;
  // Large ellipses go to Qt as floating point instead of being clamped, as Rectangle does, because
  // moving an edge would change the curve inside the canvas as well.
  if (r - l < 1e6 && b - t < 1e6) {
    painter_->drawEllipse(
        QRect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l - 1), static_cast<int>(b - t - 1)));
  } else {
    painter_->drawEllipse(QRectF(l, t, r - l - 1, b - t - 1));
  }
}

QPolygon& QPainterCanvas::Points(std::span<const CanvasPoint> points) {
  // One buffer serves each polygon and polyline, so its memory is reused; the next call overwrites
  // the points returned.
  polygon_.resize(static_cast<qsizetype>(points.size()));
  QPoint* out = polygon_.data();
  for (std::size_t i = 0; i < points.size(); ++i) out[i] = QPoint(points[i].X, points[i].Y);
  return polygon_;
}

void QPainterCanvas::Polygon(std::span<const CanvasPoint> points) {
  if (points.size() < 2) return;
  // Odd-even: where a polygon overlaps itself twice, the overlap stays unfilled.
  painter_->drawPolygon(Points(points), Qt::OddEvenFill);
}

void QPainterCanvas::Polyline(std::span<const CanvasPoint> points) {
  if (points.size() < 2) return;
  painter_->drawPolyline(Points(points));
}

void QPainterCanvas::WriteText(std::int32_t x, std::int32_t y, std::string_view text, const QRect* clip) {
  // MeasureText below is not enough to apply the font: with a cached extent it leaves metrics_ and
  // the painter's font as they were.
  ApplyFont();
  const QString& q = ToQString(text);
  const PenMode mode = appliedMode_;
  UseRasterMode(PenMode::Copy);  // the pen mode never applies to text
  if (textPenColor_ != font_.FontColor) {
    textPenColor_ = font_.FontColor;
    textPen_ = QPen(ToQColor(font_.FontColor));
  }
  const QPen pen = painter_->pen();
  painter_->setPen(textPen_);
  // The opaque background is filled by hand as the whole text cell, so Qt's own is turned off
  // while the text is drawn.
  if (opaque_) painter_->setBackgroundMode(Qt::TransparentMode);
  const TextExtent extent = MeasureText(text);
  // (x, y) is the top of the cell, while drawText wants the baseline, which lies the ascent lower.
  const int ascent = metrics_->ascent();
  // Orientation counts tenths of a degree: 900 is a quarter turn, and 3600 is a full one and needs
  // no transform.
  const bool turned = font_.Orientation % 3600 != 0;
  // A text whose cell fits its rectangle needs no clip: the common case of a
  // text written in its own box (italic glyphs may lean out of their cell).
  if (clip && !turned && clip->contains(QRect(x, y, extent.Width, extent.Height)) && !qfont_.italic()) clip = nullptr;
  // Set before any transform, so that the clip is taken in canvas pixels and does not turn with
  // the text.
  if (clip) painter_->setClipRect(*clip, userClip_ ? Qt::IntersectClip : Qt::ReplaceClip);
  if (!turned && fontScale_ == 1.0) {
    if (opaque_) {
      const QRect cell(x, y, extent.Width, extent.Height);
      painter_->fillRect(clip ? cell.intersected(*clip) : cell, ToQColor(background_));
    }
    painter_->drawText(QPoint(x, y + ascent), q);
  } else {
    // Points pass through these in reverse: scaled first, then turned about the cell's corner,
    // then moved to (x, y).
    QTransform turn;
    turn.translate(x, y);
    turn.rotate(-font_.Orientation / 10.0);  // counter-clockwise on screen
    if (fontScale_ != 1.0) turn.scale(fontScale_, fontScale_);
    painter_->setTransform(turn);
    if (opaque_)
      painter_->fillRect(QRectF(0, 0, extent.Width / fontScale_, extent.Height / fontScale_), ToQColor(background_));
    // The transform has brought the origin to (x, y), so the baseline starts at (0, ascent) in the
    // unscaled font.
    painter_->drawText(QPoint(0, ascent), q);
    painter_->resetTransform();
  }
  if (clip) {
    // Setting the user's rectangle again replaces the intersection made above. A clip found
    // needless was nulled and leaves nothing to undo.
    if (userClip_) painter_->setClipRect(userClipRect_);
    else painter_->setClipping(false);
  }
  if (opaque_) painter_->setBackgroundMode(Qt::OpaqueMode);
  painter_->setPen(pen);
  UseRasterMode(mode);
}

void QPainterCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view text) { WriteText(x, y, text, nullptr); }

void QPainterCanvas::TextRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                              std::int32_t x, std::int32_t y, std::string_view text) {
  const std::int64_t l = ClampRect(std::min(left, right)), r = ClampRect(std::max(left, right));
  const std::int64_t t = ClampRect(std::min(top, bottom)), b = ClampRect(std::max(top, bottom));
  // Also catches a rectangle wholly beyond the limit: edges 20000000 and 30000000 both clamp to
  // 16777216.
  if (r <= l || b <= t) return;
  const QRect clip(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t));
  WriteText(x, y, text, &clip);
}

void QPainterCanvas::SetClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  const std::int64_t l = ClampRect(std::min(left, right)), r = ClampRect(std::max(left, right));
  const std::int64_t t = ClampRect(std::min(top, bottom)), b = ClampRect(std::max(top, bottom));
  // Remembered besides being set, because WriteText must find the rectangle again after narrowing
  // the clip.
  userClip_ = true;
  userClipRect_ = QRect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t));
  painter_->setClipRect(userClipRect_);
}

void QPainterCanvas::ClearClip() {
  userClip_ = false;
  painter_->setClipping(false);
}

}  // namespace tavorin
