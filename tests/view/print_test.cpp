// Map sheets: the clipping rectangle of the plot area, the printer mapping at
// true scale, and what PrintDrawing leaves out, on a recording canvas.

#include <gtest/gtest.h>

#include "engine/view/print.h"
#include "support/recording_canvas.h"

namespace tavorin {
namespace {

using test::CallKind;
using test::RecordingCanvas;

PrintSettings Sheet(double denominator, int dpi) {
  PrintSettings s;
  s.PrintScale = 1 / denominator;
  s.PrintDpiX = s.PrintDpiY = dpi;
  s.PlotFromX = 0;
  s.PlotFromY = 200;
  s.PlotToX = 300;
  s.PlotToY = 0;
  return s;
}

TEST(Print, ClippingRectangleOfThePlotArea) {
  PrintSettings s = Sheet(1000, 600);
  s.PlotToX = 100;
  s.PrintOffsetX = 2;
  s.PrintOffsetY = 3;
  const PrintClip c = PrintClipRectangle(s);
  EXPECT_EQ(c.Left, 472);
  EXPECT_EQ(c.Top, 709);
  // 100 units at 1:1000 are 10 cm: 472.4 + 100 * 0.001 * 600 / 0.0254 dots, rounded once.
  EXPECT_EQ(c.Right, 2835);   // 472.44 + 2362.20
  EXPECT_EQ(c.Bottom, 5433);  // 708.66 + 4724.41
  // The default plot area has its bottom above its top: an empty sheet.
  const PrintClip empty = PrintClipRectangle(PrintSettings{});
  EXPECT_LT(empty.Bottom, empty.Top);
  // Ties round to even: 0.5 dot and 1.5 dots.
  PrintSettings tie;
  tie.PrintDpiX = tie.PrintDpiY = 254;
  tie.PrintOffsetX = 0.005;  // 254 * 0.005 / 2.54 = 0.5
  tie.PrintOffsetY = 0.015;  // 1.5
  EXPECT_EQ(PrintClipRectangle(tie).Left, 0);
  EXPECT_EQ(PrintClipRectangle(tie).Top, 2);
}

TEST(Print, AHundredMetreLineIsTwentyCentimetresAtOneToFiveHundred) {
  // 100 m on paper: 0.2 m (4724.4 dots at 600 dpi) at 1:500, 0.1 m (2362.2) at 1:1000.
  for (const auto& [denominator, dots] : {std::pair{500.0, 4724.41}, std::pair{1000.0, 2362.20}}) {
    Drawing d;
    d.AddFirstLayer();
    TCadLine l = d.NewLine();
    l.X1 = 100, l.Y1 = 100, l.X2 = 200, l.Y2 = 100;
    d.AddLine(l);
    RecordingCanvas printer(10000, 10000);
    PrintDrawing(d, printer, Sheet(denominator, 600), 1);
    const auto lines = printer.Of(CallKind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].A[2] - lines[0].A[0], dots, 1) << denominator;
    // 100 m right of the plot area's left edge, 100 m below its top, each rounded to the nearest dot.
    EXPECT_EQ(lines[0].A[0], RoundToPixel(dots));
    EXPECT_EQ(lines[0].A[1], RoundToPixel(dots));
    EXPECT_EQ(lines[0].A[2], RoundToPixel(2 * dots));
    const auto clips = printer.Of(CallKind::SetClip);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].A[2], RoundToPixel(3 * dots));
  }
}

TEST(Print, LeavesOutWhatShouldNotPrintAndKeepsTheDrawingsColours) {
  Drawing d;
  d.AddFirstLayer();
  const std::uint32_t hidden = d.AddLayer("hidden", "");
  d.CadLayers[hidden].Visible = 0;
  const std::uint32_t notPrinted = d.AddLayer("draft", "");
  d.CadLayers[notPrinted].Printable = 0;
  auto line = [&](std::uint32_t layer, std::uint8_t printable) {
    TCadLine l = d.NewLine();
    l.LayerId = d.CadLayers[layer].Id;
    l.X1 = 10, l.Y1 = 10, l.X2 = 20, l.Y2 = 20;
    l.Printable = printable;
    d.AddLine(l);
  };
  line(1, 1);
  line(1, 0);
  line(hidden, 1);
  line(notPrinted, 1);
  TCadText t = d.NewText();
  t.X = 50, t.Y = 50, t.Text = "N", t.PenColor = kWhite;
  d.AddText(t);
  RecordingCanvas printer(5000, 5000);
  PrintDrawing(d, printer, Sheet(1000, 300), 1);
  EXPECT_EQ(printer.Count(CallKind::Line), 1u);
  const auto texts = printer.Of(CallKind::TextRect);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].FontState.FontColor, Color{0});
  EXPECT_EQ(d.CadTexts[1].PenColor, kWhite);  // the drawing keeps its white text

  // An empty plot area prints nothing.
  RecordingCanvas none(5000, 5000);
  PrintDrawing(d, none, PrintSettings{}, 1);
  EXPECT_EQ(none.Count(CallKind::Line) + none.Count(CallKind::TextRect), 0u);
}

}  // namespace
}  // namespace tavorin
