#include "engine/exchange/svg_kml/svg_kml.h"

#include <gtest/gtest.h>

#include "exchange/test_files.h"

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
      "<svg viewBox=\"0 0 1200 1200\"",
      " xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\">",
      "<desc> drawing created by Tavorin 0.3 </desc>",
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
      "<text x=\"7.0000000000\" y=\"8.0000000000\"",
      " font-family=\"Arial\" font-size=\"2.5\" fill=\"none\" >",
      "a &lt; b &amp; &quot;c&quot;",
      "</text>",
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

}  // namespace
}  // namespace tavorin
