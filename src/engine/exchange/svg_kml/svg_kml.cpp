#include "engine/exchange/svg_kml/svg_kml.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/io/line_io.h"
#include "engine/model/numbers.h"

namespace tavorin {

namespace {

// name="value" with a blank in front, the value a real with 10 decimals.
void RealAttribute(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendFixed(out, value, 10);
  out += '"';
}

void TextAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendXmlEscaped(out, value);
  out += '"';
}

// Texts whose element is written: the others are left out.
bool WrittenText(const TCadText& t) { return !t.Text.empty() && t.Text != "<" && t.Text != ">"; }

// The box around what the SVG writer puts out, in drawing coordinates: points,
// line ends, vertices, circles with their radius, text anchors with one text
// height above them (the glyphs themselves are not measured).
struct Box {
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  bool Empty = true;
  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (Empty) {
      MinX = MaxX = x;
      MinY = MaxY = y;
      Empty = false;
      return;
    }
    MinX = std::min(MinX, x);
    MaxX = std::max(MaxX, x);
    MinY = std::min(MinY, y);
    MaxY = std::max(MaxY, y);
  }
};

Box SvgBox(const Drawing& drawing, bool selectedOnly) {
  Box box;
  drawing.CadPoints.ForEach([&](const TCadPoint& p) {
    if (TakenForExport(p, selectedOnly)) box.Add(p.X, p.Y);
  });
  drawing.CadLines.ForEach([&](const TCadLine& l) {
    if (!TakenForExport(l, selectedOnly)) return;
    box.Add(l.X1, l.Y1);
    box.Add(l.X2, l.Y2);
  });
  drawing.CadPolygons.ForEach([&](const TCadPolygon& p) {
    if (!TakenForExport(p, selectedOnly)) return;
    for (std::uint32_t i = 0; i < p.VertexCount; ++i) box.Add(p.VertexX[i], p.VertexY[i]);
  });
  drawing.CadCircles.ForEach([&](const TCadCircle& c) {
    if (!TakenForExport(c, selectedOnly)) return;
    const double r = std::abs(c.Radius);
    box.Add(c.X - r, c.Y - r);
    box.Add(c.X + r, c.Y + r);
  });
  drawing.CadTexts.ForEach([&](const TCadText& t) {
    if (!TakenForExport(t, selectedOnly) || !WrittenText(t)) return;
    box.Add(t.X, t.Y);
    box.Add(t.X, t.Y + std::abs(t.Size));
  });
  return box;
}

// The picture's frame. Drawing Y grows upward, SVG rows downward: the
// elements stay in drawing coordinates inside a group that flips them, so the
// view box is the drawing's extents with a margin, moved to the origin.
struct SvgFrame {
  double Left = 0, Top = 0;  // drawing coordinates of the view box's top-left corner
  double Width = 1200, Height = 1200;
};

SvgFrame FrameOf(const Box& box) {
  SvgFrame frame;
  if (box.Empty) {
    frame.Top = frame.Height;  // a valid box for an empty picture
    return frame;
  }
  const double width = box.MaxX - box.MinX, height = box.MaxY - box.MinY;
  // 2% of the larger side around the shapes, and at least one drawing unit so
  // that a single point still gets a box.
  const double margin = std::max(0.02 * std::max(width, height), 1.0);
  frame.Left = box.MinX - margin;
  frame.Top = box.MaxY + margin;
  frame.Width = width + 2 * margin;
  frame.Height = height + 2 * margin;
  return frame;
}

// The size viewers open the picture at: the larger side 1200 pixels.
constexpr double kLargerSide = 1200;
double PixelsPerUnit(const SvgFrame& frame) { return kLargerSide / std::max(frame.Width, frame.Height); }

void AppendPictureSize(std::string& out, const SvgFrame& frame) {
  const double scale = PixelsPerUnit(frame);
  out += " width=\"";
  out += FormatGeneral(std::max(1.0, std::round(frame.Width * scale)));
  out += "\" height=\"";
  out += FormatGeneral(std::max(1.0, std::round(frame.Height * scale)));
  out += '"';
}

}  // namespace

ExportReport ExportSvg(const Drawing& drawing, bool selectedOnly, const std::string& file,
                       const ProgressCallback* progress) {
  ExportReport report;
  AtomicTextWriter writer;
  if (!writer.Open(file)) {
    report.Error = writer.Error();
    return report;
  }
  writer.Line("<?xml version=\"1.0\" standalone=\"no\"?>");
  writer.Line("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"");
  writer.Line("\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">");
  std::string& out = writer.Buffer();
  const SvgFrame frame = FrameOf(SvgBox(drawing, selectedOnly));
  out += "<svg viewBox=\"0 0 ";
  AppendFixed(out, frame.Width, 10);
  out += ' ';
  AppendFixed(out, frame.Height, 10);
  out += '"';
  AppendPictureSize(out, frame);
  writer.EndLine();
  writer.Line(" xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\">");
  writer.Line("<desc> drawing created by Tavorin 0.3 </desc>");
  // The elements' stroke width of 1 is one drawing unit: a line of 1 m would
  // vanish in a picture of a large survey and swamp a small one. A style rule
  // (which outranks the attribute) makes every stroke a pixel and a half of
  // the picture at its own size. Non-scaling strokes would do it for the
  // screen, but not every renderer knows them.
  out += "<style type=\"text/css\">circle, line, polyline, polygon, text { stroke-width: ";
  AppendFixed(out, 1.5 / PixelsPerUnit(frame), 10);
  out += " }</style>";
  writer.EndLine();
  // x - Left to the right, Top - y downward: drawing Y points up in the picture.
  out += "<g transform=\"matrix(1 0 0 -1 ";
  AppendFixed(out, -frame.Left, 10);
  out += ' ';
  AppendFixed(out, frame.Top, 10);
  out += ")\">";
  writer.EndLine();
  writer.Line("<g fill=\"none\" stroke=\"black\" >");
  ProgressTicker ticker(progress, drawing.SlotCounts().Total());
  ticker.Start();

  drawing.CadPoints.ForEach([&](const TCadPoint& p) {
    if (!ticker.Step() || !TakenForExport(p, selectedOnly)) return;
    out += "<circle";
    RealAttribute(out, "cx", p.X);
    RealAttribute(out, "cy", p.Y);
    TextAttribute(out, "r", "0.01");
    out += " />";
    writer.EndLine();
    ++report.Count;
  });
  drawing.CadLines.ForEach([&](const TCadLine& l) {
    if (!ticker.Step() || !TakenForExport(l, selectedOnly)) return;
    out += "<line";
    RealAttribute(out, "x1", l.X1);
    RealAttribute(out, "y1", l.Y1);
    RealAttribute(out, "x2", l.X2);
    RealAttribute(out, "y2", l.Y2);
    TextAttribute(out, "stroke-width", "1");
    out += " />";
    writer.EndLine();
    ++report.Count;
  });
  drawing.CadPolygons.ForEach([&](const TCadPolygon& p) {
    if (!ticker.Step() || !TakenForExport(p, selectedOnly)) return;
    out += p.Closed ? "<polygon" : "<polyline";
    TextAttribute(out, "stroke-width", "1");
    out += " points=\"";
    writer.EndLine();
    for (std::uint32_t i = 0; i < p.VertexCount; ++i) {
      AppendFixed(out, p.VertexX[i], 10);
      out += ',';
      AppendFixed(out, p.VertexY[i], 10);
      writer.EndLine();
    }
    out += "\" />";
    writer.EndLine();
    ++report.Count;
  });
  drawing.CadCircles.ForEach([&](const TCadCircle& c) {
    if (!ticker.Step() || !TakenForExport(c, selectedOnly)) return;
    out += "<circle";
    RealAttribute(out, "cx", c.X);
    RealAttribute(out, "cy", c.Y);
    RealAttribute(out, "r", c.Radius);
    TextAttribute(out, "stroke-width", "1");
    out += " />";
    writer.EndLine();
    ++report.Count;
  });
  drawing.CadTexts.ForEach([&](const TCadText& t) {
    if (!ticker.Step() || !TakenForExport(t, selectedOnly)) return;
    if (!WrittenText(t)) return;
    // The flip would mirror the glyphs: a group of its own flips them back about the anchor.
    out += "<g transform=\"matrix(1 0 0 -1 0 ";
    AppendFixed(out, 2 * t.Y, 10);
    out += ")\">";
    writer.EndLine();
    out += "<text";
    RealAttribute(out, "x", t.X);
    RealAttribute(out, "y", t.Y);
    writer.EndLine();
    TextAttribute(out, "font-family", t.FontName);
    TextAttribute(out, "font-size", FormatGeneral(t.Size));
    TextAttribute(out, "fill", "none");
    out += " >";
    writer.EndLine();
    AppendXmlEscaped(out, t.Text);
    writer.EndLine();
    out += "</text>";
    writer.EndLine();
    writer.Line("</g>");
    ++report.Count;
  });
  writer.Line("</g>");
  writer.Line("</g>");
  writer.Line("</svg>");
  EndExport(writer, ticker, report);
  return report;
}

namespace {

// The placemark of one point at (x, y) in the file's coordinates.
void AppendPlacemark(AtomicTextWriter& writer, const TCadPoint& p, double x, double y) {
  std::string& out = writer.Buffer();
  writer.Line("      <Placemark>");
  out += "       <name>";
  AppendXmlEscaped(out, p.Name);
  out += "</name>";
  writer.EndLine();
  out += "        <description>";
  AppendXmlEscaped(out, p.Comment);
  out += "</description>";
  writer.EndLine();
  writer.Line("         <styleUrl>#0</styleUrl>");
  writer.Line("          <Point>");
  out += "           <coordinates>";
  AppendFixed(out, x, 10);
  out += ',';
  AppendFixed(out, y, 10);
  out += ',';
  AppendFixed(out, p.Z, 10);
  out += "</coordinates>";
  writer.EndLine();
  writer.Line("          </Point>");
  writer.Line("      </Placemark>");
}

// Points gathered and transformed a block at a time through PROJ's batch
// interface, then written in store order.
class TransformedPlacemarks {
 public:
  TransformedPlacemarks(AtomicTextWriter& writer, const GeoTransform& transform, ExportReport& report)
      : writer_(writer), transform_(transform), report_(report) {
    points_.reserve(kBlock);
    x_.reserve(kBlock);
    y_.reserve(kBlock);
  }
  void Add(const TCadPoint& p) {
    points_.push_back(&p);
    x_.push_back(p.X);
    y_.push_back(p.Y);
    if (points_.size() == kBlock) Flush();
  }
  void Flush() {
    transform_.Transform(x_.data(), y_.data(), x_.size());
    for (std::size_t i = 0; i < points_.size(); ++i) {
      if (!std::isfinite(x_[i]) || !std::isfinite(y_[i])) {
        ++report_.Skipped;
        continue;
      }
      AppendPlacemark(writer_, *points_[i], x_[i], y_[i]);
      ++report_.Count;
    }
    points_.clear();
    x_.clear();
    y_.clear();
  }

 private:
  static constexpr std::size_t kBlock = 4096;
  AtomicTextWriter& writer_;
  const GeoTransform& transform_;
  ExportReport& report_;
  std::vector<const TCadPoint*> points_;
  std::vector<double> x_, y_;
};

}  // namespace

ExportReport ExportKml(const Drawing& drawing, bool selectedOnly, const std::string& file,
                       const ProgressCallback* progress, const CoordinateSystem* system) {
  ExportReport report;
  std::unique_ptr<GeoTransform> transform;
  if (system) {
    std::string error;
    transform = GeoTransform::Create(*system, GeoTransform::Direction::ToWgs84, &error);
    if (!transform) {
      report.Error = "No transformation from " + system->Label() + " to WGS 84: " + error;
      return report;
    }
  }
  AtomicTextWriter writer;
  if (!writer.Open(file)) {
    report.Error = writer.Error();
    return report;
  }
  writer.Line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  writer.Line(
      " <kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\""
      " xmlns:kml=\"http://www.opengis.net/kml/2.2\" xmlns:atom=\"http://www.w3.org/2005/Atom\">");
  writer.Line("  <Document>");
  writer.Line("   <name>FromTavorin.kml</name>");
  writer.Line("    <Folder>");
  writer.Line("     <name>Tavorin</name>");
  writer.Line("      <Style id=\"default_myplaces_style\">");
  writer.Line("       <IconStyle>");
  writer.Line("        <color>ffffffff</color>");
  writer.Line("         </IconStyle>");
  writer.Line("          <LabelStyle>");
  writer.Line("           <color>ffffffff</color>");
  writer.Line("          </LabelStyle>");
  writer.Line("      </Style>");
  ProgressTicker ticker(progress, drawing.PointCount());
  ticker.Start();
  if (transform) {
    TransformedPlacemarks placemarks(writer, *transform, report);
    drawing.CadPoints.ForEach([&](const TCadPoint& p) {
      if (ticker.Step() && TakenForExport(p, selectedOnly)) placemarks.Add(p);
    });
    placemarks.Flush();
  } else {
    drawing.CadPoints.ForEach([&](const TCadPoint& p) {
      if (!ticker.Step() || !TakenForExport(p, selectedOnly)) return;
      AppendPlacemark(writer, p, p.X, p.Y);
      ++report.Count;
    });
  }
  writer.Line("    </Folder>");
  writer.Line("  </Document>");
  writer.Line("</kml>");
  EndExport(writer, ticker, report);
  return report;
}

}  // namespace tavorin
