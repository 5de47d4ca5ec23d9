#include "engine/exchange/svg_kml/svg_kml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "exchange/test_files.h"

#ifdef TAVORIN_HAVE_ZLIB
#include <zlib.h>
#endif

namespace tavorin {
namespace {

using test::CrLfLines;
using test::NewDrawing;
using test::ReadBytes;
using test::ScratchDir;

class SvgKml : public ::testing::Test {
 protected:
  ScratchDir dir_;
  Drawing drawing_ = NewDrawing();
};

TEST_F(SvgKml, SvgLinesOfEveryKind) {
  TCadPoint p = drawing_.NewPoint();
  p.X = 1;
  p.Y = 2;
  drawing_.AddPoint(p);
  TCadLine l = drawing_.NewLine();
  l.X1 = 0;
  l.Y1 = 0;
  l.X2 = 3;
  l.Y2 = 4;
  drawing_.AddLine(l);
  TCadPolygon open = drawing_.NewPolygon();
  open.AddVertex(0, 0, 0);
  open.AddVertex(1, 1, 0);
  drawing_.AddPolygon(open);
  TCadPolygon closed = open;
  closed.Closed = 1;
  drawing_.AddPolygon(closed);
  TCadCircle c = drawing_.NewCircle();
  c.X = 5;
  c.Y = 6;
  c.Radius = 2;
  drawing_.AddCircle(c);
  TCadText t = drawing_.NewText();
  t.X = 7;
  t.Y = 8;
  t.Size = 2.5;
  t.Text = "a < b & \"c\"";
  drawing_.AddText(t);
  t.Text = "<";
  drawing_.AddText(t);
  t.Text = "";
  drawing_.AddText(t);

  const auto report = ExportSvg(drawing_, false, dir_.File("out.svg"));
  EXPECT_TRUE(report.Written);
  EXPECT_EQ(report.Count, 6u);
  const std::string z = "0.0000000000", one = "1.0000000000";
  const std::vector<std::string> expected = {
      "<?xml version=\"1.0\" standalone=\"no\"?>",
      "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"",
      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">",
      // The frame: the elements' extents (x 0 to 7, y 0 to the text's top at 10.5) with a margin of one
      // unit, at 1200 pixels for the larger side, Y flipped so that north is up.
      "<svg viewBox=\"0 0 9.0000000000 12.5000000000\" width=\"864\" height=\"1200\"",
      " xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\">",
      "<desc> drawing created by Tavorin 0.3 </desc>",
      // Strokes of 1.5 pixels at that size: 1.5 * 12.5 / 1200 units.
      "<style type=\"text/css\">circle, line, polyline, polygon, text { stroke-width: 0.0156250000 }</style>",
      "<g transform=\"matrix(1 0 0 -1 1.0000000000 11.5000000000)\">",
      "<g fill=\"none\" stroke=\"black\" >",
      "<circle cx=\"1.0000000000\" cy=\"2.0000000000\" r=\"0.01\" />",
      "<line x1=\"" + z + "\" y1=\"" + z + "\" x2=\"3.0000000000\" y2=\"4.0000000000\" stroke-width=\"1\" />",
      "<polyline stroke-width=\"1\" points=\"",
      z + "," + z,
      one + "," + one,
      "\" />",
      "<polygon stroke-width=\"1\" points=\"",
      z + "," + z,
      one + "," + one,
      "\" />",
      "<circle cx=\"5.0000000000\" cy=\"6.0000000000\" r=\"2.0000000000\" stroke-width=\"1\" />",
      "<g transform=\"matrix(1 0 0 -1 0 16.0000000000)\">",  // the text flipped back about its anchor
      "<text x=\"7.0000000000\" y=\"8.0000000000\"",
      " font-family=\"Arial\" font-size=\"2.5\" fill=\"none\" >",
      "a &lt; b &amp; &quot;c&quot;",
      "</text>",
      "</g>",
      "</g>",
      "</g>",
      "</svg>"};
  EXPECT_EQ(CrLfLines(ReadBytes(dir_.File("out.svg"))), expected);
}

TEST_F(SvgKml, KmlPlacemarks) {
  TCadPoint p = drawing_.NewPoint();
  p.Name = "P&1";
  p.Comment = "<c>";
  p.X = 100.125;
  p.Y = -20.5;
  p.Z = 120;
  drawing_.AddPoint(p);
  TCadLine line = drawing_.NewLine();
  drawing_.AddLine(line);
  const auto report = ExportKml(drawing_, false, dir_.File("out.kml"));
  EXPECT_EQ(report.Count, 1u);
  const std::vector<std::string> expected = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      " <kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
      "xmlns:kml=\"http://www.opengis.net/kml/2.2\" xmlns:atom=\"http://www.w3.org/2005/Atom\">",
      "  <Document>",
      "   <name>FromTavorin.kml</name>",
      "    <Folder>",
      "     <name>Tavorin</name>",
      "      <Style id=\"default_myplaces_style\">",
      "       <IconStyle>",
      "        <color>ffffffff</color>",
      "         </IconStyle>",
      "          <LabelStyle>",
      "           <color>ffffffff</color>",
      "          </LabelStyle>",
      "      </Style>",
      "      <Placemark>",
      "       <name>P&amp;1</name>",
      "        <description>&lt;c&gt;</description>",
      "         <styleUrl>#0</styleUrl>",
      "          <Point>",
      "           <coordinates>100.1250000000,-20.5000000000,120.0000000000</coordinates>",
      "          </Point>",
      "      </Placemark>",
      "    </Folder>",
      "  </Document>",
      "</kml>"};
  EXPECT_EQ(CrLfLines(ReadBytes(dir_.File("out.kml"))), expected);
}

TEST_F(SvgKml, OnlySelectedWhenAsked) {
  TCadPoint p = drawing_.NewPoint();
  drawing_.AddPoint(p);
  p.Selected = 1;
  drawing_.AddPoint(p);
  EXPECT_EQ(ExportKml(drawing_, true, dir_.File("out.kml")).Count, 1u);
  EXPECT_EQ(ExportSvg(drawing_, true, dir_.File("out.svg")).Count, 1u);
  EXPECT_EQ(ExportSvg(drawing_, false, dir_.File("out.svg")).Count, 2u);
}

// ---- The SVG as a viewer shows it -------------------------------------------

// The alpha channel of an 8-bit RGBA PNG, as rsvg-convert writes it.
struct AlphaPicture {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Alpha;
  std::uint8_t At(int x, int y) const { return Alpha[static_cast<std::size_t>(y) * Width + x]; }
};

#ifdef TAVORIN_HAVE_ZLIB
std::uint32_t BigEndian(const std::string& s, std::size_t at) {
  return (std::uint32_t{static_cast<std::uint8_t>(s[at])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(s[at + 1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(s[at + 2])} << 8) | static_cast<std::uint8_t>(s[at + 3]);
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

std::optional<AlphaPicture> DecodeRgbaPng(const std::string& png) {
  if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  AlphaPicture picture;
  std::string compressed;
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::uint32_t length = BigEndian(png, at);
    const std::string type = png.substr(at + 4, 4);
    if (at + 12 + length > png.size()) return std::nullopt;
    if (type == "IHDR") {
      picture.Width = static_cast<int>(BigEndian(png, at + 8));
      picture.Height = static_cast<int>(BigEndian(png, at + 12));
      // 8 bits per channel, RGBA, not interlaced.
      if (png[at + 16] != 8 || png[at + 17] != 6 || png[at + 20] != 0) return std::nullopt;
    } else if (type == "IDAT") {
      compressed.append(png, at + 8, length);
    }
    at += 12 + length;
  }
  const std::size_t stride = static_cast<std::size_t>(picture.Width) * 4;
  std::vector<std::uint8_t> raw((stride + 1) * picture.Height);
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK ||
      size != raw.size())
    return std::nullopt;
  std::vector<std::uint8_t> pixels(stride * picture.Height);
  for (int y = 0; y < picture.Height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* row = &pixels[y * stride];
    const std::uint8_t* up = y > 0 ? &pixels[(y - 1) * stride] : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, c = up && i >= 4 ? up[i - 4] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = Paeth(a, b, c); break;
        default: return std::nullopt;
      }
      row[i] = static_cast<std::uint8_t>(in[i] + predicted);
    }
  }
  picture.Alpha.resize(static_cast<std::size_t>(picture.Width) * picture.Height);
  for (std::size_t p = 0; p < picture.Alpha.size(); ++p) picture.Alpha[p] = pixels[p * 4 + 3];
  return picture;
}
#endif

// The strongest ink in a rectangle of the picture (x0 <= x < x1, y0 <= y < y1).
int InkIn(const AlphaPicture& p, int x0, int y0, int x1, int y1) {
  int ink = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ink = std::max<int>(ink, p.At(x, y));
  return ink;
}

TEST_F(SvgKml, ASurveyDrawingShowsUprightInAViewer) {
#ifndef TAVORIN_HAVE_ZLIB
  GTEST_SKIP() << "built without zlib to read the rendered picture";
#else
  if (!test::ToolPresent("rsvg-convert")) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  // A square at the south-west corner of a 1000 m survey block, a circle at its north-east corner, and
  // a text in the middle, in real projected coordinates.
  const double x0 = 512000, y0 = 5403000;
  TCadPolygon square = drawing_.NewPolygon();
  square.Closed = 1;
  square.AddVertex(x0, y0, 0);
  square.AddVertex(x0 + 100, y0, 0);
  square.AddVertex(x0 + 100, y0 + 100, 0);
  square.AddVertex(x0, y0 + 100, 0);
  drawing_.AddPolygon(square);
  TCadCircle circle = drawing_.NewCircle();
  circle.X = x0 + 950;
  circle.Y = y0 + 950;
  circle.Radius = 50;
  drawing_.AddCircle(circle);
  TCadText text = drawing_.NewText();
  text.X = x0 + 400;
  text.Y = y0 + 500;
  text.Size = 150;
  text.Text = "HH";
  text.FontName = "Liberation Sans";
  drawing_.AddText(text);
  ASSERT_TRUE(ExportSvg(drawing_, false, dir_.File("block.svg")).Written);

  // At the size the file asks for.
  std::string out;
  ASSERT_EQ(test::RunCommand("rsvg-convert -o " + dir_.File("block.png") + " " + dir_.File("block.svg"), &out), 0)
      << out;
  const auto picture = DecodeRgbaPng(ReadBytes(dir_.File("block.png")));
  ASSERT_TRUE(picture.has_value());
  ASSERT_EQ(picture->Width, 1200);
  ASSERT_EQ(picture->Height, 1200);
  // The block with its 2% margin spans 1040 m over 1200 pixels: the square fills the 115 pixels after
  // the margin of 23 at the bottom left, the circle as much at the top right.
  const auto pixel = [](double metres) { return static_cast<int>(std::lround(metres * 1200 / 1040)); };
  const int corner = pixel(150);
  EXPECT_GE(InkIn(*picture, 1200 - corner, 0, 1200, corner), 200) << "the north-east circle belongs at the top right";
  EXPECT_GE(InkIn(*picture, 0, 1200 - corner, corner, 1200), 200) << "the south-west square belongs at the bottom left";
  EXPECT_EQ(InkIn(*picture, 0, 0, corner, corner), 0);
  EXPECT_EQ(InkIn(*picture, 1200 - corner, 1200 - corner, 1200, 1200), 0);
  // The square's outline is a thin stroke, not a band one metre wide per unit of the drawing: its
  // inside stays blank a few pixels in from its edges.
  const int left = pixel(20), bottom = 1200 - pixel(20), side = pixel(100);
  EXPECT_GE(InkIn(*picture, left - 2, bottom - side, left + 3, bottom), 200);
  EXPECT_EQ(InkIn(*picture, left + 4, bottom - side + 4, left + side - 4, bottom - 4), 0);

  // The text reads upright: its glyphs stand above its anchor (520 m below the top of the box), not
  // hanging below it as a mirrored text would.
  const int anchorRow = pixel(520), textLeft = pixel(420), textRight = pixel(700);
  EXPECT_GE(InkIn(*picture, textLeft, anchorRow - pixel(150), textRight, anchorRow - 2), 200) << "nothing above";
  EXPECT_EQ(InkIn(*picture, textLeft, anchorRow + 3, textRight, anchorRow + pixel(150)), 0) << "glyphs below";
#endif
}

}  // namespace
}  // namespace tavorin
