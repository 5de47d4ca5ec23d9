#include "engine/exchange/svg_kml/svg_kml.h"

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
  writer.Line("<svg viewBox=\"0 0 1200 1200\"");
  writer.Line(" xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\">");
  writer.Line("<desc> drawing created by Tavorin 0.3 </desc>");
  writer.Line("<g fill=\"none\" stroke=\"black\" >");
  std::string& out = writer.Buffer();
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
    if (t.Text.empty() || t.Text == "<" || t.Text == ">") return;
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
    ++report.Count;
  });
  writer.Line("</g>");
  writer.Line("</svg>");
  EndExport(writer, ticker, report);
  return report;
}

ExportReport ExportKml(const Drawing& drawing, bool selectedOnly, const std::string& file,
                       const ProgressCallback* progress) {
  ExportReport report;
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
  std::string& out = writer.Buffer();
  ProgressTicker ticker(progress, drawing.PointCount());
  ticker.Start();
  drawing.CadPoints.ForEach([&](const TCadPoint& p) {
    if (!ticker.Step() || !TakenForExport(p, selectedOnly)) return;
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
    AppendFixed(out, p.X, 10);
    out += ',';
    AppendFixed(out, p.Y, 10);
    out += ',';
    AppendFixed(out, p.Z, 10);
    out += "</coordinates>";
    writer.EndLine();
    writer.Line("          </Point>");
    writer.Line("      </Placemark>");
    ++report.Count;
  });
  writer.Line("    </Folder>");
  writer.Line("  </Document>");
  writer.Line("</kml>");
  EndExport(writer, ticker, report);
  return report;
}

}  // namespace tavorin
