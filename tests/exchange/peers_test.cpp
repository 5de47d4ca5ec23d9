// Interoperability with real peers installed from the system: ezdxf and
// GDAL read the DXF this program writes, DXF files written by ezdxf import
// with the counts of their content, and an XML parser accepts every XML file
// written. A peer that is not installed makes its test skip.

#include <gtest/gtest.h>

#include <regex>

#include "engine/exchange/dxf/dxf.h"
#include "engine/exchange/svg_kml/svg_kml.h"
#include "engine/exchange/topcon/topcon.h"
#include "engine/model/palette.h"
#include "exchange/test_files.h"

namespace tavorin {
namespace {

using test::NewDrawing;
using test::RunCommand;
using test::ScratchDir;
using test::ToolPresent;
using test::WriteBytes;

// The system interpreter carries the system's python3-ezdxf package.
const char* const kPython = "/usr/bin/python3";

// Runs the import itself, so an interpreter without the package counts as absent just like a
// missing interpreter.
bool EzdxfPresent() { return RunCommand(std::string(kPython) + " -c 'import ezdxf'") == 0; }

// A drawing with every kind of entity on several layers, in palette colours.
Drawing MixedDrawing() {
  // Twelve entities come out: 5 points, 3 lines, 2 polylines, 1 circle and 1 text. The tests that
  // export this drawing check the total and the kinds, so an entity added here changes their
  // numbers too.
  Drawing d = NewDrawing();
  // AddLayer returns a position in CadLayers, while entities refer to a layer by its Id, hence the
  // lookup. Entities given no LayerId end up on the layer that the exported file names "layer 0".
  const std::int32_t walls = d.CadLayers[d.AddLayer("WALLS", "")].Id;
  const std::int32_t texts = d.CadLayers[d.AddLayer("TEXT & NAMES", "")].Id;
  for (int i = 0; i < 5; ++i) {
    TCadPoint p = d.NewPoint();
    p.X = 500000 + i;
    p.Y = 4500000 - i;
    p.Z = 100.5;
    p.PenColor = ColorFromIndex(i + 1);
    d.AddPoint(p);
  }
  for (int i = 0; i < 3; ++i) {
    TCadLine l = d.NewLine();
    l.LayerId = walls;
    l.X1 = i;
    l.Y2 = 10 + i;
    d.AddLine(l);
  }
  // Together with the three lines above, this open polyline puts four entities on WALLS.
  TCadPolygon open = d.NewPolygon();
  open.LayerId = walls;
  for (int i = 0; i < 6; ++i) open.AddVertex(i, i * i, 0);
  d.AddPolygon(open);
  // Three vertices are stored, but the written file repeats the first to close the outline, so the
  // two polylines have 6 + 4 = 10 vertices there.
  TCadPolygon closed = d.NewPolygon();
  closed.Closed = 1;
  closed.AddVertex(0, 0, 1);
  closed.AddVertex(4, 0, 1);
  closed.AddVertex(4, 3, 1);
  d.AddPolygon(closed);
  TCadCircle c = d.NewCircle();
  c.X = 7;
  c.Radius = 2.5;
  c.PenColor = ColorFromIndex(214);
  d.AddCircle(c);
  TCadText t = d.NewText();
  t.LayerId = texts;
  t.Text = "Lot 12 & 13";
  t.Size = 1.5;
  t.Angle = 30;
  d.AddText(t);
  return d;
}

TEST(Peers, EzdxfReadsTheWrittenDxfWithoutAuditErrors) {
  if (!EzdxfPresent()) GTEST_SKIP() << "python3-ezdxf is not installed";
  ScratchDir dir;
  const Drawing d = MixedDrawing();
  ASSERT_EQ(ExportDxf(d, false, dir.File("out.dxf")).Count, 12u);
  const std::string script = dir.File("check.py");
  // The script prints one fact per line, so the checks below can search for text ended by a
  // newline. Layer names are collected from the entities, so a layer without content would not be
  // listed.
  WriteBytes(script,
             "import sys, collections, ezdxf\n"
             "doc = ezdxf.readfile(sys.argv[1])\n"
             "auditor = doc.audit()\n"
             "kinds = collections.Counter(e.dxftype() for e in doc.modelspace())\n"
             "print('version', doc.dxfversion)\n"
             "print('errors', len(auditor.errors))\n"
             "for k in sorted(kinds): print(k, kinds[k])\n"
             "pl = [e for e in doc.modelspace() if e.dxftype() == 'POLYLINE']\n"
             "print('closed', sum(1 for p in pl if p.is_closed))\n"
             "print('vertices', sum(len(p.vertices) for p in pl))\n"
             "print('layers', ' | '.join(sorted(set(e.dxf.layer for e in doc.modelspace()))))\n");
  std::string out;
  ASSERT_EQ(RunCommand(std::string(kPython) + " " + script + " " + dir.File("out.dxf"), &out), 0) << out;
  EXPECT_NE(out.find("version AC1009\n"), std::string::npos) << out;
  EXPECT_NE(out.find("errors 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("POINT 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("LINE 3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("POLYLINE 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("CIRCLE 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("TEXT 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("closed 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("vertices 10\n"), std::string::npos) << out;  // 6 + 3 + the repeated first vertex
  // Python sorts by code point, which puts capitals before the small l of "layer 0".
  EXPECT_NE(out.find("layers TEXT & NAMES | WALLS | layer 0\n"), std::string::npos) << out;
}

TEST(Peers, GdalReadsTheWrittenDxfWithTheSameCount) {
  if (!ToolPresent("ogrinfo")) GTEST_SKIP() << "gdal-bin is not installed";
  ScratchDir dir;
  const Drawing d = MixedDrawing();
  ASSERT_EQ(ExportDxf(d, false, dir.File("out.dxf")).Count, 12u);
  std::string out;
  ASSERT_EQ(RunCommand("ogrinfo -ro -al -so " + dir.File("out.dxf"), &out), 0) << out;
  EXPECT_NE(out.find("Feature Count: 12"), std::string::npos) << out;
  // The first run, with -so, prints a summary holding the feature count. This one lists the
  // features with geometry and attributes, which the patterns below are counted in.
  ASSERT_EQ(RunCommand("ogrinfo -ro -al -q " + dir.File("out.dxf"), &out), 0) << out;
  // Captures the output by reference, so it searches what the latest run left there. The regex is
  // a named local because sregex_iterator keeps a pointer to it and a temporary would be gone too
  // early.
  const auto count = [&](const std::string& pattern) {
    const std::regex re(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(out.begin(), out.end(), re), std::sregex_iterator()));
  };
  EXPECT_EQ(count("OGRFeature\\("), 12) << out;
  // The line break and two blanks tie the pattern to geometry lines. 6 points and 5 line strings
  // leave one of the twelve features, the circle, which matches neither pattern.
  EXPECT_EQ(count("\n  POINT (Z )?\\("), 6) << out;       // the five points and the text's anchor
  EXPECT_EQ(count("\n  LINESTRING (Z )?\\("), 5) << out;  // three lines and two polylines
  EXPECT_EQ(count("Text \\(String\\) = Lot 12 & 13"), 1) << out;
  EXPECT_EQ(count("Layer \\(String\\) = WALLS"), 4) << out;
}

// Writes a drawing with ezdxf: the same content in release 12 and 2000.
const char* const kEzdxfWriter = R"(import sys, ezdxf
version, path = sys.argv[1], sys.argv[2]
doc = ezdxf.new(version)
for name in ("PTS", "LIN", "PL", "LW", "TXT", "CIR", "SOL", "FACE", "NOT IMPORTED"):
    doc.layers.new(name)
blk = doc.blocks.new("MARK")
blk.add_line((0, 0), (1, 1), dxfattribs={"layer": "NOT IMPORTED"})
msp = doc.modelspace()
for i in range(4):
    msp.add_point((i, 2 * i, 3), dxfattribs={"layer": "PTS", "color": 1})
for i in range(3):
    msp.add_line((i, 0, 0), (i, 5, 1), dxfattribs={"layer": "LIN", "color": 214})
msp.add_polyline2d([(0, 0), (1, 0), (1, 1)], close=True, dxfattribs={"layer": "PL"})
msp.add_polyline2d([(0, 0), (2, 0), (2, 2), (3, 3)], dxfattribs={"layer": "PL"})
msp.add_polyline3d([(0, 0, 1), (1, 1, 2), (2, 0, 3)], dxfattribs={"layer": "PL"})
if version != "R12":
    msp.add_lwpolyline([(0, 0), (5, 0), (5, 5), (0, 5)], close=True, dxfattribs={"layer": "LW"})
    msp.add_lwpolyline([(0, 0), (5, 1)], dxfattribs={"layer": "LW"})
    msp.add_mtext("not imported", dxfattribs={"layer": "NOT IMPORTED"})
msp.add_text("first", dxfattribs={"layer": "TXT", "insert": (1, 2), "height": 2.5, "rotation": 30})
msp.add_text("second", dxfattribs={"layer": "TXT", "insert": (3, 4)})
msp.add_circle((1, 1), 2, dxfattribs={"layer": "CIR"})
msp.add_circle((5, 5, 1), 0.5, dxfattribs={"layer": "CIR"})
msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs={"layer": "SOL", "color": 3})
msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)], dxfattribs={"layer": "FACE"})
msp.add_arc((0, 0), 1, 0, 90, dxfattribs={"layer": "NOT IMPORTED"})
msp.add_blockref("MARK", (9, 9), dxfattribs={"layer": "NOT IMPORTED"})
doc.saveas(path)
)";

TEST(Peers, DxfWrittenByEzdxfImportsWithItsCounts) {
  if (!EzdxfPresent()) GTEST_SKIP() << "python3-ezdxf is not installed";
  ScratchDir dir;
  WriteBytes(dir.File("write.py"), kEzdxfWriter);
  // Release 12 has no LWPOLYLINE or MTEXT, so the script leaves them out there and the expected
  // counts depend on the release.
  for (const std::string version : {"R12", "R2000"}) {
    const std::string file = dir.File("ezdxf_" + version + ".dxf");
    std::string out;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + dir.File("write.py") + " " + version + " " + file, &out), 0)
        << out;
    Drawing d = NewDrawing();
    const ImportReport report = ImportDxf(d, file);
    const bool r12 = version == "R12";
    EXPECT_TRUE(report.Messages.empty()) << version;
    EXPECT_EQ(d.PointCount(), 4u) << version;
    EXPECT_EQ(d.LineCount(), 3u) << version;
    EXPECT_EQ(d.PolygonCount(), r12 ? 5u : 7u) << version;  // 3 POLYLINE, (2 LWPOLYLINE), SOLID, 3DFACE
    EXPECT_EQ(d.CircleCount(), 2u) << version;
    EXPECT_EQ(d.TextCount(), 2u) << version;
    // 4 points + 3 lines + 5 polygons + 2 circles + 2 texts = 16; the two LWPOLYLINE make it 18.
    EXPECT_EQ(report.Count, r12 ? 16u : 18u) << version;
    // The script declares the layer LW in both releases, yet in R12 nothing is drawn on it and it
    // is not counted: layers follow the imported entities, not the file's layer table. For the
    // same reason NOT IMPORTED must be absent, although it is declared and carries an arc and a
    // block reference.
    EXPECT_EQ(report.LayersCreated, r12 ? 7u : 8u) << version;
    EXPECT_EQ(d.LayerNameCount("NOT IMPORTED"), 0u) << version;
    // Numbers start at 1 in file order: point 4 was written with i = 3, so its Y is 2 * 3.
    EXPECT_EQ(d.CadPoints[4].Y, 6) << version;
    EXPECT_EQ(d.CadPoints[1].PenColor, ColorFromIndex(1)) << version;
    EXPECT_EQ(d.CadLines[3].PenColor, ColorFromIndex(214)) << version;
    EXPECT_EQ(d.CadLines[3].Z2, 1) << version;
    EXPECT_EQ(d.CadTexts[1].Text, "first") << version;
    EXPECT_EQ(d.CadTexts[1].Size, 2.5) << version;
    EXPECT_EQ(d.CadTexts[1].Angle, 30) << version;
    EXPECT_EQ(d.CadCircles[2].Radius, 0.5) << version;
    int closed = 0;
    std::uint32_t vertices = 0;
    d.CadPolygons.ForEach([&](const TCadPolygon& p) {
      closed += p.Closed;
      vertices += p.VertexCount;
    });
    EXPECT_EQ(closed, r12 ? 3 : 4) << version;        // closed polyline, (closed LWPOLYLINE), SOLID, 3DFACE
    EXPECT_EQ(vertices, r12 ? 18u : 24u) << version;  // 3 + 4 + 3 + (4 + 2) + 4 + 4
    // Polygons keep the file's order: three POLYLINE, then the two LWPOLYLINE of R2000, so the
    // SOLID is number 4 or 6.
    const TCadPolygon& solid = d.CadPolygons[r12 ? 4 : 6];
    EXPECT_EQ(solid.Filling, FillSolid) << version;
    // A SOLID stores its corners crosswise. The script gives (0,0), (1,0), (0,1), (1,1), and the
    // import has to swap the last two, or the outline would cross itself.
    EXPECT_EQ(solid.VertexX, (std::vector<double>{0, 1, 1, 0})) << version;
    EXPECT_EQ(solid.VertexY, (std::vector<double>{0, 0, 1, 1})) << version;
  }
}

// Names, codes and texts full of what XML reserves, a control character and a
// byte of a single-byte code page.
Drawing AwkwardDrawing() {
  Drawing d = NewDrawing();
  // A lone byte E9 is not valid UTF-8 and XML 1.0 forbids the character 07, so neither can be
  // written as it stands. The last name is valid UTF-8 already and has to go through unchanged.
  const char* names[] = {"A&B", "<tag>", "\"quoted\" 'single'", "caf\xE9", "bell\x07", "\xC3\xA9t\xC3\xA9"};
  double x = 1;
  for (const char* name : names) {
    TCadPoint p = d.NewPoint();
    p.Name = name;
    p.Code = name;
    p.Comment = name;
    p.X = x++;
    d.AddPoint(p);
    // Each name makes one point and one text, which is why the SVG export counts 12 and the point
    // formats 6.
    TCadText t = d.NewText();
    t.Text = name;
    t.FontName = name;
    d.AddText(t);
  }
  return d;
}

TEST(Peers, EveryXmlFileWrittenIsWellFormed) {
  const bool python = RunCommand(std::string(kPython) + " -c 'import xml.etree.ElementTree'") == 0;
  const bool xmllint = ToolPresent("xmllint");
  if (!python && !xmllint) GTEST_SKIP() << "no XML parser installed";
  ScratchDir dir;
  Drawing d = AwkwardDrawing();
  ASSERT_EQ(ExportTopcon(d, false, TopconFormat::Xml, dir.File("job.xml")).Count, 6u);
  ASSERT_EQ(ExportTopcon(d, false, TopconFormat::LandXml, dir.File("land.xml")).Count, 6u);
  ASSERT_EQ(ExportSvg(d, false, dir.File("drawing.svg")).Count, 12u);
  ASSERT_EQ(ExportKml(d, false, dir.File("points.kml")).Count, 6u);
  // A drawing without content must still give a file with a root element, since a parser rejects
  // an empty document.
  Drawing empty = NewDrawing();
  ASSERT_EQ(ExportTopcon(empty, false, TopconFormat::Xml, dir.File("empty.xml")).Count, 0u);
  ASSERT_EQ(ExportTopcon(empty, false, TopconFormat::LandXml, dir.File("emptyland.xml")).Count, 0u);
  const std::string files[] = {"job.xml", "land.xml", "drawing.svg", "points.kml", "empty.xml", "emptyland.xml"};
  // ET.parse raises an exception on malformed input, which ends the interpreter with a non-zero
  // status, and that status is what the loop checks.
  WriteBytes(dir.File("parse.py"),
             "import sys, xml.etree.ElementTree as ET\n"
             "root = ET.parse(sys.argv[1]).getroot()\n"
             "print(root.tag, len(list(root.iter())))\n");
  for (const std::string& f : files) {
    std::string out;
    if (python) {
      EXPECT_EQ(RunCommand(std::string(kPython) + " " + dir.File("parse.py") + " " + dir.File(f), &out), 0)
          << f << ": " << out;
    }
    if (xmllint) {
      EXPECT_EQ(RunCommand("xmllint --noout " + dir.File(f), &out), 0) << f << ": " << out;
    }
  }
  if (python) {
    // The names come back as written, the code-page byte as its Latin-1 letter.
    std::string out;
    // ElementTree spells a tag as the namespace in braces followed by the local name, so this
    // search finds points only if the file declares exactly this namespace.
    WriteBytes(dir.File("names.py"),
               "import sys, xml.etree.ElementTree as ET\n"
               "ns = {'l': 'http://www.landxml.org/schema/LandXML-1.0'}\n"
               "for p in ET.parse(sys.argv[1]).getroot().iter('{http://www.landxml.org/schema/LandXML-1.0}CgPoint'):\n"
               "    print(repr(p.get('name')))\n");
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + dir.File("names.py") + " " + dir.File("land.xml"), &out), 0);
    // repr escapes the inner single quotes because that name holds both kinds of quote. The
    // control character arrives as a blank, giving 'bell '.
    EXPECT_EQ(out, "'A&B'\n'<tag>'\n'\"quoted\" \\'single\\''\n'café'\n'bell '\n'été'\n");
  }
}

}  // namespace
}  // namespace tavorin
