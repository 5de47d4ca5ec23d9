/*
 * Draws onto a canvas that records its calls, then checks those calls, their pen, brush and font,
 * and the canvas caches written back into the entities. The first tests draw single entities
 * through a hand-made DrawContext; the later ones redraw or print a whole Drawing, where paint
 * order, skipping and the reuse of caches come in. World y points up and canvas y down, so at
 * scale 1 a world point (x, y) lands at (x, 600 - y), and most expected numbers follow from that.
 * Stored entities follow the view only while the plan's ViewChanged is set, so a test sets it
 * before a redraw that has to map.
 */
#include "engine/view/renderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/model/drawing.h"
#include "support/recording_canvas.h"

namespace tavorin {
namespace {

using test::Call;
using test::CallKind;
using test::RecordingCanvas;

// Expectations written as kH - y would survive another height, but the corner table of the text
// tests holds plain numbers that need 600.
constexpr int kW = 800, kH = 600;

// The origin is 0, 0, so a point lands at (x * scale, 600 - y * scale): at scale 2, (1, 2) becomes
// (2, 596). ViewChanged defaults to true because the entities handed to Draw are fresh, and the
// call itself has to fill their caches.
DrawContext Context(double scale = 1.0, bool viewChanged = true, Color background = kBlack) {
  DrawContext c;
  c.Mapping = CanvasMapping{scale, 0, 0, kH};
  c.ViewChanged = viewChanged;
  c.BackgroundColor = background;
  c.SelectionColor = kBlue;
  c.Width = kW;
  c.Height = kH;
  return c;
}

// The ends are compared in drawing order, so the same segment drawn from its other end does not
// match.
bool IsLine(const Call& c, int x1, int y1, int x2, int y2) {
  return c.Kind == CallKind::Line && c.A[0] == x1 && c.A[1] == y1 && c.A[2] == x2 && c.A[3] == y2;
}
// The kind is a parameter because rectangles, ellipses and clipped texts all hold left, top, right
// and bottom in their first four arguments.
bool IsBox(const Call& c, CallKind kind, int l, int t, int r, int b) {
  return c.Kind == kind && c.A[0] == l && c.A[1] == t && c.A[2] == r && c.A[3] == b;
}

// On black only black is replaced, but on gray both black and gray turn white; likewise white
// loses only white, and silver loses white and silver. Other colours pass unchanged even when they
// equal the background, as the 0x123456 row shows.
TEST(ContrastRulesTest, Table) {
  struct Case {
    Color background, entity, drawn;
  } cases[] = {
      {kBlack, kBlack, kWhite},   {kWhite, kWhite, kBlack},   {kGray, kBlack, kWhite},
      {kGray, kGray, kWhite},     {kSilver, kWhite, kBlack},  {kSilver, kSilver, kBlack},
      {kBlack, kWhite, kWhite},   {kWhite, kBlack, kBlack},   {kGray, kWhite, kWhite},
      {kSilver, kBlack, kBlack},  {kBlack, kGray, kGray},     {kWhite, kSilver, kSilver},
      {kBlack, kRed, kRed},       {0x123456, 0x123456, 0x123456},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContrastRules(c.background, c.entity), c.drawn) << std::hex << c.background << " " << c.entity;
}

// Expected primitives of each symbol around (100, 50) with a = 4; the centre dot
// is the line (99, 49)-(100, 50).
TEST(PointSymbolTest, ElevenSymbols) {
  using L = std::vector<int>;
  // One pixel up and to the left of the centre, ending at the centre itself. SymbolDot alone uses
  // another stroke, from the centre one pixel to the right.
  const L dot{99, 49, 100, 50};
  const L crossH{96, 50, 104, 50}, crossV{100, 46, 100, 54};
  const L diag1{96, 46, 104, 54}, diag2{104, 46, 96, 54};
  // The same numbers as diag1, read here as left, top, right, bottom: 100 - 4, 50 - 4, 100 + 4, 50
  // + 4.
  const L box{96, 46, 104, 54};
  // Lines have to agree in number, order and direction. Rectangles and ellipses are only counted,
  // since each one has the extent of `box`.
  struct Expected {
    int symbol;
    std::vector<L> lines;
    int rectangles, ellipses;
  } cases[] = {
      {SymbolDot, {{100, 50, 101, 50}}, 0, 0},
      {SymbolCross, {crossH, crossV}, 0, 0},
      {SymbolDiaCross, {diag1, diag2}, 0, 0},
      {SymbolBox, {dot}, 1, 0},
      {SymbolCircle, {dot}, 0, 1},
      {SymbolTriangle, {{96, 54, 104, 54}, {96, 54, 100, 46}, {104, 54, 100, 46}, dot}, 0, 0},
      {SymbolBoxCross, {crossH, crossV, dot}, 1, 0},
      {SymbolBoxDiaCross, {diag1, diag2, dot}, 1, 0},
      {SymbolCircleCross, {crossH, crossV, dot}, 0, 1},
      {SymbolCircleDiaCross, {diag1, diag2, dot}, 0, 1},
      {SymbolStar, {crossH, crossV, diag1, diag2, dot}, 0, 0},
  };
  for (const Expected& e : cases) {
    // A new canvas for each symbol, so the counts below belong to that symbol alone.
    RecordingCanvas canvas(kW, kH);
    DrawPointSymbol(canvas, e.symbol, 100, 50, 4);
    const auto lines = canvas.Of(CallKind::Line);
    // Has to stop the test on a mismatch, because the loop below indexes e.lines by the recorded
    // lines.
    ASSERT_EQ(lines.size(), e.lines.size()) << "symbol " << e.symbol << "\n" << canvas.Dump();
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(IsLine(lines[i], e.lines[i][0], e.lines[i][1], e.lines[i][2], e.lines[i][3]))
          << "symbol " << e.symbol << " line " << i << "\n" << canvas.Dump();
    ASSERT_EQ(canvas.Count(CallKind::Rectangle), static_cast<std::size_t>(e.rectangles)) << e.symbol;
    ASSERT_EQ(canvas.Count(CallKind::Ellipse), static_cast<std::size_t>(e.ellipses)) << e.symbol;
    // Where the box or circle comes among the lines is left open; only its extent is checked.
    for (const Call& c : canvas.Calls())
      if (c.Kind == CallKind::Rectangle || c.Kind == CallKind::Ellipse) {
        EXPECT_TRUE(IsBox(c, c.Kind, box[0], box[1], box[2], box[3])) << e.symbol;
      }
  }
  // A symbol number outside the table draws nothing at all, not even a centre dot.
  RecordingCanvas unknown(kW, kH);
  DrawPointSymbol(unknown, 11, 100, 50, 4);
  EXPECT_TRUE(unknown.Calls().empty());
}

TEST(PointDrawTest, SizeAndPenFollowTheScaleWithAOnePixelFloor) {
  struct Case {
    double scale, size, thickness;
    int a, width;
  } cases[] = {{1, 0.001, 0.0001, 1, 1}, {20000, 0.001, 0.0001, 20, 2}, {10, 0.45, 0.05, 4, 1}, {10, 0.25, 0.25, 2, 2}};
  for (const Case& k : cases) {
    TCadPoint p;
    // Dividing by the scale keeps the point near canvas (200, 400) in every case, so it is never
    // off the canvas and skipped.
    p.X = 200 / k.scale, p.Y = 200 / k.scale, p.Size = k.size, p.Thickness = k.thickness, p.Symbol = SymbolCross;
    p.PenColor = kBlack;
    RecordingCanvas canvas(kW, kH);
    const DrawContext c = Context(k.scale);
    Draw(p, canvas, c);
    // The centre is taken through the same mapping as the drawing, so a rounding of 200 / scale
    // times scale cannot upset the check.
    const int x = c.Mapping.WorldToCanvasX(p.X), y = c.Mapping.WorldToCanvasY(p.Y);
    EXPECT_EQ(p.CanvasX, x);
    EXPECT_EQ(p.CanvasY, y);
    const auto lines = canvas.Of(CallKind::Line);
    // A cross is two strokes, the horizontal one first; only that one is checked for length and
    // pen.
    ASSERT_EQ(lines.size(), 2u) << k.scale;
    EXPECT_TRUE(IsLine(lines[0], x - k.a, y, x + k.a, y)) << canvas.Dump();
    EXPECT_EQ(lines[0].PenState.Width, k.width);
    EXPECT_EQ(lines[0].PenState.PenColor, kWhite);  // black on black is drawn white
    EXPECT_EQ(lines[0].BrushState.Filling, FillClear);
  }
}

struct Anchor {
  int f, g;
};

// A text of 5 bytes at a fixed size of 10: the recording canvas measures it 50 x 20.
TCadText MakeText(double angle) {
  TCadText t;
  t.X = 200, t.Y = 300, t.Text = "Hello", t.Size = 10, t.FixedSize = 1, t.Angle = angle;
  return t;
}

// The corners run P0 to P3 and then the centre, as x, y pairs. P0 lies one text height straight
// above the anchor at any angle, here (200, 280), and the box turns about P0. For -30, P1 is P0 +
// 50u = (243, 305) and P2 is P1 + 20v = (233, 322). The centre comes from the rounded corners:
// (200 + 233) / 2 = 216.5 gives 216, where the exact corners would give 217.
TEST(TextGeometryTest, CornersForAnglesZeroNinetyAndMinusThirty) {
  // Anchor (200, 300) on a 600-pixel-high canvas at scale 1: canvas (200, 300).
  struct Case {
    // Draw stores the angle brought into 0 to 360, so -30 becomes 330.
    double angle, stored;
    // The font's orientation is in tenths of a degree: 330 becomes 3300.
    int orientation;
    int corners[10];
  } cases[] = {
      {0, 0, 0, {200, 280, 250, 280, 250, 300, 200, 300, 225, 290}},
      {90, 90, 900, {200, 280, 200, 230, 220, 230, 220, 280, 210, 255}},
      // Bearing 120: u = (0.866, 0.5), v = (-0.5, 0.866).
      {-30, 330, 3300, {200, 280, 243, 305, 233, 322, 190, 297, 216, 301}},
  };
  for (const Case& k : cases) {
    TCadText t = MakeText(k.angle);
    RecordingCanvas canvas(kW, kH);
    const DrawContext c = Context();
    Draw(t, canvas, c);
    // Draw writes its results into the text, so `t` is read back here instead of a return value.
    EXPECT_EQ(t.Angle, k.stored);
    EXPECT_EQ(t.CanvasWidth, 50);
    EXPECT_EQ(t.CanvasHeight, 20);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t.CanvasCorners[i], k.corners[i]) << "angle " << k.angle << " index " << i;
    // The world corners are the rounded canvas corners mapped back, not the exact geometry, so
    // they agree with what is on the screen to the pixel.
    for (int i = 0; i < 8; i += 2) {
      EXPECT_DOUBLE_EQ(t.Corners[i], c.Mapping.CanvasToWorldX(k.corners[i]));
      EXPECT_DOUBLE_EQ(t.Corners[i + 1], c.Mapping.CanvasToWorldY(k.corners[i + 1]));
    }
    // The centre is the mean of two opposite world corners: x from P0 and P2, y from P1 and P3.
    EXPECT_DOUBLE_EQ(t.Corners[8], (t.Corners[0] + t.Corners[4]) / 2);
    EXPECT_DOUBLE_EQ(t.Corners[9], (t.Corners[3] + t.Corners[7]) / 2);
    // Level text is written clipped to its box; turned text rotated about P0.
    if (k.angle == 0) {
      const auto texts = canvas.Of(CallKind::TextRect);
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_TRUE(IsBox(texts[0], CallKind::TextRect, 200, 280, 250, 300));
      // After the clipping box come the coordinates where the writing starts, the box's top left
      // corner.
      EXPECT_EQ(texts[0].A[4], 200);
      EXPECT_EQ(texts[0].A[5], 280);
    } else {
      const auto texts = canvas.Of(CallKind::TextOut);
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].A[0], 200);
      EXPECT_EQ(texts[0].A[1], 280);
      EXPECT_EQ(texts[0].FontState.Orientation, k.orientation);
      EXPECT_EQ(texts[0].Text, "Hello");
    }
  }
}

// One text goes through all three scales, so the first pass replaces its black by white and the
// later passes show that a replaced colour stays put.
TEST(TextDrawTest, ContrastColoursStayInTheTextAndFixedSizeIgnoresZoom) {
  TCadText t = MakeText(0);
  t.PenColor = kBlack;
  t.FillColor = kBlack;
  t.Filling = FillSolid;
  for (double scale : {0.5, 1.0, 40.0}) {
    // Keeps the anchor at canvas (200, 300) whatever the scale, so only the size could change.
    t.X = 200 / scale, t.Y = 300 / scale;
    RecordingCanvas canvas(kW, kH);
    Draw(t, canvas, Context(scale, true, kBlack));
    EXPECT_EQ(t.PenColor, kWhite);
    EXPECT_EQ(t.FillColor, kWhite);
    const auto texts = canvas.Of(CallKind::TextRect);
    ASSERT_EQ(texts.size(), 1u);
    // Size 10 at scales 0.5, 1 and 40 alike, because FixedSize is 1.
    EXPECT_EQ(texts[0].FontState.Size, 10);
    EXPECT_EQ(texts[0].FontState.FontColor, kWhite);
    // The filled box comes first, then the text on an opaque cell in the fill colour.
    const auto boxes = canvas.Of(CallKind::Rectangle);
    ASSERT_EQ(boxes.size(), 1u);
    // The box takes the replaced fill colour, not the black the text was given.
    EXPECT_EQ(boxes[0].BrushState, (Brush{kWhite, FillSolid}));
    EXPECT_TRUE(texts[0].Opaque);
  }
  TCadText scaled = MakeText(0);
  // With FixedSize at 0 the size is multiplied by the scale: 2.5 x 4.2 = 10.5. The anchor maps to
  // (84, 516), well inside the canvas.
  scaled.FixedSize = 0, scaled.Size = 2.5, scaled.X = 20, scaled.Y = 20;
  RecordingCanvas canvas(kW, kH);
  Draw(scaled, canvas, Context(4.2));
  EXPECT_EQ(canvas.Of(CallKind::TextRect).at(0).FontState.Size, 10);  // round(10.5) = 10, ties to even
}

// The red fill must show up nowhere: the cell behind the glyphs is opaque in the background's
// gray, whatever FillColor says.
TEST(TextDrawTest, TurnedTextIsWrittenInBackgroundPenAndBrush) {
  TCadText t = MakeText(45);
  t.Filling = FillSolid;
  t.FillColor = kRed;
  RecordingCanvas canvas(kW, kH);
  Draw(t, canvas, Context(1, true, kGray));
  EXPECT_EQ(canvas.Count(CallKind::Rectangle), 0u);  // no box for a turned text
  const auto texts = canvas.Of(CallKind::TextOut);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].PenState.PenColor, kGray);
  EXPECT_EQ(texts[0].BrushState.BrushColor, kGray);
  EXPECT_TRUE(texts[0].Opaque);
  EXPECT_EQ(texts[0].Background, kGray);
}

// The extent has to be stored even when nothing is written. Size 100 at a scale of 263000 asks for
// a font of 26.3 million, and the height passes 32 canvas widths, 25600 pixels on the screen.
TEST(TextDrawTest, EnormousTextIsMeasuredButNotWritten) {
  TCadText t = MakeText(0);
  t.FixedSize = 0, t.Size = 100;
  RecordingCanvas canvas(kW, kH);
  Draw(t, canvas, Context(263000));
  EXPECT_GT(t.CanvasHeight, 32 * kW);
  EXPECT_EQ(canvas.Count(CallKind::TextRect) + canvas.Count(CallKind::TextOut), 0u);
  // The printer takes the screen's font size, so the same holds on paper.
  RecordingCanvas printer(4000, 4000);
  PrintContext pc;
  pc.ViewScale = 263000;
  DrawOnPrinter(t, printer, pc);
  EXPECT_GT(t.PrintHeight, 32 * 4000);
  EXPECT_EQ(printer.Count(CallKind::TextRect) + printer.Count(CallKind::TextOut), 0u);
}

// Below three pixels a text is a filled box of its extent in its colour: no
// glyphs, and no measuring of each text (the extent is scaled from the
// font's character advances, measured once).
TEST(TextDrawTest, IllegibleTextsAreBoxesInTheirColour) {
  struct Case {
    double size;  // the text's points at scale 1 (96 dots per inch: 4/3 pixel a point)
    double angle;
    CallKind drawn;
  } cases[] = {
      {1, 0, CallKind::Rectangle},  // 1.33 pixels
      {2, 0, CallKind::Rectangle},  // 2.67 pixels
      {2, 90, CallKind::Polygon},
      {2.25, 0, CallKind::TextRect},  // 3 pixels: legible, written as before
      {10, 30, CallKind::TextOut},
  };
  for (const Case& k : cases) {
    TCadText t = MakeText(k.angle);
    // MakeText sets a fixed size, so the table's sizes stay points and the limit of three pixels
    // falls at 3 / (4/3) = 2.25.
    t.Size = k.size;
    t.PenColor = kRed;
    RecordingCanvas canvas(kW, kH);
    Draw(t, canvas, Context());
    const auto drawn = canvas.Of(k.drawn);
    ASSERT_EQ(drawn.size(), 1u) << k.size << " " << k.angle;
    const bool box = k.drawn == CallKind::Rectangle || k.drawn == CallKind::Polygon;
    // Exactly one of the two forms is drawn: either the box or the glyphs, never both.
    EXPECT_EQ(canvas.Count(CallKind::TextRect) + canvas.Count(CallKind::TextOut), box ? 0u : 1u) << k.size;
    if (box) {
      // The box is filled in the pen colour, the colour the glyphs would have had.
      EXPECT_EQ(drawn[0].BrushState, (Brush{kRed, FillSolid})) << k.size;
    }
  }
  // The recording canvas measures `size` by `2 size` pixels a character: at
  // 2.67 pixels "Hello" is 5 x 0.75 x 2.67 = 10 wide and 1.5 x 2.67 = 4 high.
  TCadText t = MakeText(0);
  t.Size = 2;
  RecordingCanvas canvas(kW, kH);
  Draw(t, canvas, Context());
  // The small box stands on the anchor like written text: from (200, 300) it goes 10 to the right
  // and 4 up, so its top is at 296.
  EXPECT_EQ(t.CanvasWidth, 10);
  EXPECT_EQ(t.CanvasHeight, 4);
  EXPECT_TRUE(IsBox(canvas.Of(CallKind::Rectangle).at(0), CallKind::Rectangle, 200, 296, 210, 300));
  // Many more illegible texts cost no measuring; zooming re-scales their boxes.
  const std::size_t measured = canvas.MeasureCount();
  for (int i = 0; i < 100; ++i) {
    // Each string is new, so a cache kept by string could not hold the count down; only the
    // advances kept with the font can.
    TCadText other = MakeText(0);
    other.Size = 1;
    other.Text = "P" + std::to_string(i);
    Draw(other, canvas, Context());
  }
  EXPECT_EQ(canvas.MeasureCount(), measured);
  // Without the fixed size the text follows the scale, and at 0.5 the width of 10 becomes 5.
  t.FixedSize = 0;
  Draw(t, canvas, Context(0.5));
  EXPECT_EQ(t.CanvasWidth, 5);
}

// A small drawing with one entity of each kind on one layer.
struct Fixture {
  Drawing d;
  // Slots count from 1, so the tests reach these entities as CadPoints[1], CadLines[1] and so on.
  // A test that adds another entity of a kind finds it in slot 2.
  Fixture() {
    d.AddFirstLayer();
    TCadPoint p = d.NewPoint();
    p.X = 10, p.Y = 20, p.Symbol = SymbolCross, p.Size = 2;
    d.AddPoint(p);
    TCadLine l = d.NewLine();
    l.X1 = 1, l.Y1 = 2, l.X2 = 8, l.Y2 = 9;
    d.AddLine(l);
    TCadPolygon poly = d.NewPolygon();
    poly.Closed = 1;
    poly.Filling = FillDiagonal1;
    poly.FillColor = kRed;
    poly.AddVertex(0, 0, 0);
    poly.AddVertex(30, 0, 0);
    poly.AddVertex(30, 40, 0);
    d.AddPolygon(poly);
    TCadCircle c = d.NewCircle();
    // Small enough to meet the one-pixel floor on the screen: 0.6 pixels at scale 2. On paper at
    // 100 dots a unit it is a plain 30.
    c.X = 50, c.Y = 60, c.Radius = 0.3;
    d.AddCircle(c);
    TCadText t = d.NewText();
    t.X = 70, t.Y = 80, t.Text = "T1", t.Size = 10, t.FixedSize = 1;
    d.AddText(t);
  }
};

// Returns the kinds of the entity calls only, dropping 1 + 8 calls in front and 8 at the end.
// Comparing i + 8 with the size, instead of subtracting 8 from it, keeps the unsigned arithmetic
// from wrapping on a short list.
std::vector<CallKind> KindsAfterAxisIcon(const RecordingCanvas& canvas) {
  std::vector<CallKind> kinds;
  const auto& calls = canvas.Calls();
  // Clear (1 rectangle), axis icon (6 lines, 2 texts) at both ends.
  for (std::size_t i = 9; i + 8 < calls.size(); ++i) kinds.push_back(calls[i].Kind);
  return kinds;
}

// Entities of one layer are painted polygons first, then circles, points, lines and texts, so
// fills end up under the strokes and writing. The axis icon is drawn before and after them.
TEST(RedrawTest, ScreenOrderCachesAndAxisIconTwice) {
  Fixture fx;
  fx.d.CadPlan.ViewScale = 2;
  fx.d.CadPlan.ViewChanged = 1;
  RecordingCanvas canvas(kW, kH);
  RedrawDrawing(fx.d, canvas, RenderOptions{});
  const auto& calls = canvas.Calls();
  // Two icons and the clearing make 17 calls, so 18 means that at least one entity was drawn; the
  // fixed positions used below are then valid.
  ASSERT_GE(calls.size(), 18u);
  EXPECT_TRUE(IsBox(calls[0], CallKind::Rectangle, 0, 0, kW, kH));
  EXPECT_TRUE(IsLine(calls[1], 20, kH - 20, 60, kH - 20));
  // The first of the last eight calls repeats the first stroke of the icon.
  EXPECT_TRUE(IsLine(calls[calls.size() - 8], 20, kH - 20, 60, kH - 20));
  EXPECT_EQ(calls.back().Kind, CallKind::TextOut);
  EXPECT_EQ(calls.back().Text, "Y");
  EXPECT_EQ(calls.back().A[0], 17);
  EXPECT_EQ(calls.back().A[1], kH - 80);
  EXPECT_EQ(calls.back().PenState.PenColor, kWhite);

  // Polygon, circle, point (two lines), line, text.
  const std::vector<CallKind> expected{CallKind::Polygon, CallKind::Ellipse, CallKind::Line,
                                       CallKind::Line,    CallKind::Line,    CallKind::TextRect};
  EXPECT_EQ(KindsAfterAxisIcon(canvas), expected) << canvas.Dump();

  const TCadLine& l = fx.d.CadLines[1];
  // Scale 2 takes (1, 2) to (2, 596) and (8, 9) to (16, 582); the cached midpoint is halfway, (9,
  // 589).
  EXPECT_EQ(l.CanvasX1, 2);
  EXPECT_EQ(l.CanvasY1, kH - 4);
  EXPECT_EQ(l.CanvasX2, 16);
  EXPECT_EQ(l.CanvasY2, kH - 18);
  EXPECT_EQ(l.CanvasXM, 9);
  EXPECT_EQ(l.CanvasYM, kH - 11);
  const TCadCircle& c = fx.d.CadCircles[1];
  EXPECT_EQ(c.CanvasRadius, 1);  // 0.6 px, never below 1
  EXPECT_EQ(c.CanvasX, 100);
  const TCadPolygon& poly = fx.d.CadPolygons[1];
  // The vertices are mapped one by one, (30, 40) to (60, 520), and the closing vertex is not
  // repeated.
  EXPECT_EQ(poly.CanvasPoints, (std::vector<CanvasPoint>{{0, kH}, {60, kH}, {60, kH - 80}}));
  const Call polygonCall = canvas.Of(CallKind::Polygon).at(0);
  EXPECT_EQ(polygonCall.BrushState, (Brush{kRed, FillDiagonal1}));
}

// ViewChanged is a promise by the caller. While it is clear, the redraw paints the stored canvas
// coordinates and ignores both the new origin and the moved entities.
TEST(RedrawTest, WithoutViewChangeTheCachesAreDrawnAsTheyAre) {
  Fixture fx;
  fx.d.CadPlan.ViewChanged = 1;
  RecordingCanvas first(kW, kH);
  RedrawDrawing(fx.d, first, RenderOptions{});
  fx.d.CadPlan.ViewChanged = 0;
  // The view and the entities move without a mapped redraw: nothing follows them.
  fx.d.CadPlan.ViewOriginX = 50;
  fx.d.CadPoints[1].X = 400;
  fx.d.CadTexts[1].X = 300;
  RecordingCanvas second(kW, kH);
  RedrawDrawing(fx.d, second, RenderOptions{});
  // Has to hold before the loop, which reads both lists by the same index.
  ASSERT_EQ(first.Calls().size(), second.Calls().size());
  for (std::size_t i = 0; i < first.Calls().size(); ++i) {
    const Call &a = first.Calls()[i], &b = second.Calls()[i];
    EXPECT_EQ(a.Kind, b.Kind);
    EXPECT_TRUE(std::equal(a.A, a.A + 6, b.A)) << i << "\n" << second.Dump();
    EXPECT_EQ(a.Points, b.Points);
  }
  EXPECT_EQ(fx.d.CadPoints[1].CanvasX, 10);
  // A mapped redraw then follows.
  fx.d.CadPlan.ViewChanged = 1;
  RecordingCanvas third(kW, kH);
  RedrawDrawing(fx.d, third, RenderOptions{});
  // Both changes arrive together: x 400 plus the origin of 50 gives 450, and the text's 300 gives
  // 350.
  EXPECT_EQ(fx.d.CadPoints[1].CanvasX, 450);
  EXPECT_EQ(fx.d.CadTexts[1].CanvasCorners[0], 350);
}

// Layers are painted one after another, each with its own kinds in order, so the order of adding
// counts only inside one layer and kind.
TEST(RedrawTest, LayersInStoreOrderHiddenDeletedAndInertSkipped) {
  Drawing d;
  d.AddFirstLayer();                           // slot 1, id 1
  const auto second = d.AddLayer("b", "");     // slot 2
  const auto hidden = d.AddLayer("h", "");     // slot 3
  d.CadLayers[hidden].Visible = 0;
  // AddLayer returns a slot, but entities refer to a layer by its Id, so the ids are looked up
  // first.
  const int secondId = d.CadLayers[second].Id, hiddenId = d.CadLayers[hidden].Id;
  const auto addPoint = [&](double x, int layer, std::uint8_t deleted = 0) {
    TCadPoint p = d.NewPoint();
    // SymbolDot is a single stroke starting at the point's x, so the first argument of each
    // recorded line tells which point was drawn.
    p.X = x, p.Y = 100, p.LayerId = layer, p.Symbol = SymbolDot, p.Deleted = deleted;
    d.AddPoint(p);
  };
  addPoint(1, secondId);
  addPoint(2, 1);
  addPoint(3, hiddenId);
  addPoint(4, 1, 1);
  addPoint(5, secondId);
  // Two entities that must leave no call: a line whose Stage is 1 and a polygon with only one
  // vertex.
  TCadLine stage1 = d.NewLine();
  stage1.Stage = 1;
  d.AddLine(stage1);
  TCadPolygon oneVertex = d.NewPolygon();
  oneVertex.AddVertex(1, 1, 0);
  d.AddPolygon(oneVertex);
  TCadCircle onLayer2 = d.NewCircle();
  onLayer2.LayerId = secondId;
  // Added after all points, yet expected before those of its layer, since circles come before
  // points.
  onLayer2.X = 100, onLayer2.Y = 100, onLayer2.Radius = 5;
  d.AddCircle(onLayer2);
  d.CadPlan.ViewChanged = 1;
  RecordingCanvas canvas(kW, kH);
  RedrawDrawing(d, canvas, RenderOptions{});
  std::vector<int> xs;
  std::vector<CallKind> kinds = KindsAfterAxisIcon(canvas);
  for (std::size_t i = 9; i + 8 < canvas.Calls().size(); ++i)
    if (canvas.Calls()[i].Kind == CallKind::Line) xs.push_back(canvas.Calls()[i].A[0]);
  // Layer 1: the point at x 2; layer "b": its circle first, then points 1 and 5.
  EXPECT_EQ(xs, (std::vector<int>{2, 1, 5})) << canvas.Dump();
  EXPECT_EQ(kinds, (std::vector<CallKind>{CallKind::Line, CallKind::Ellipse, CallKind::Line, CallKind::Line}));
}

// Being off the canvas stops the calls but not the bookkeeping: positions, text size, replaced
// colour and normalised angle are all stored as for a visible entity.
TEST(RedrawTest, EntitiesOffTheCanvasKeepCorrectCachesButAreNotDrawn) {
  Fixture fx;
  TCadPoint far = fx.d.NewPoint();
  far.X = 5000, far.Y = 20;
  fx.d.AddPoint(far);
  TCadText farText = fx.d.NewText();
  farText.X = -5000, farText.Y = 80, farText.Text = "far", farText.Size = 10, farText.FixedSize = 1;
  farText.PenColor = kBlack;
  farText.Angle = -90;
  fx.d.AddText(farText);
  fx.d.CadPlan.ViewChanged = 1;
  RecordingCanvas canvas(kW, kH);
  RedrawDrawing(fx.d, canvas, RenderOptions{});
  EXPECT_EQ(fx.d.CadPoints[2].CanvasX, 5000);
  EXPECT_EQ(fx.d.CadTexts[2].CanvasCorners[0], -5000);
  // Three characters at 10 pixels each, although the text was never written.
  EXPECT_EQ(fx.d.CadTexts[2].CanvasWidth, 30);
  EXPECT_EQ(fx.d.CadTexts[2].PenColor, kWhite);  // substituted even when off the canvas
  EXPECT_EQ(fx.d.CadTexts[2].Angle, 270);
  for (const Call& c : canvas.Calls()) {
    EXPECT_NE(c.A[0], 5000 - 2);
    EXPECT_NE(c.Text, "far");
  }
}

// A selected entity is drawn as usual and its mark follows on top. For the line that is one
// stroke, then a dotted stroke and three boxes at the ends and the middle.
TEST(SelectionMarkTest, LineCircleAndPolygonMarks) {
  DrawContext c = Context(1, true, kBlack);
  TCadLine l;
  l.X1 = 10, l.Y1 = 10, l.X2 = 30, l.Y2 = 50;
  l.Selected = 1;
  RecordingCanvas canvas(kW, kH);
  Draw(l, canvas, c);
  const auto& calls = canvas.Calls();
  ASSERT_EQ(calls.size(), 5u) << canvas.Dump();
  EXPECT_TRUE(IsLine(calls[1], 10, kH - 10, 30, kH - 50));
  // Black dots on an opaque blue ground, so the selection colour shows in the gaps of the pattern.
  EXPECT_EQ(calls[1].PenState, (Pen{kBlack, 1, StyleDot, PenMode::Copy}));
  EXPECT_TRUE(calls[1].Opaque);
  EXPECT_EQ(calls[1].Background, kBlue);
  // Each box reaches two pixels to every side of its point: (10, 590) gives 8 to 12 and 588 to
  // 592.
  EXPECT_TRUE(IsBox(calls[2], CallKind::Rectangle, 8, kH - 12, 12, kH - 8));
  EXPECT_TRUE(IsBox(calls[4], CallKind::Rectangle, 18, kH - 32, 22, kH - 28));  // midpoint
  EXPECT_EQ(calls[4].BrushState, (Brush{kBlue, FillSolid}));

  TCadCircle circle;
  circle.X = 100, circle.Y = 100, circle.Radius = 10, circle.Selected = 1;
  RecordingCanvas cc(kW, kH);
  // Called without Draw before it, so the mark has to map the circle itself: centre (100, 500),
  // radius 10.
  DrawSelectionMark(circle, cc, c);
  ASSERT_EQ(cc.Count(CallKind::Rectangle), 5u);
  const Call ring = cc.Of(CallKind::Ellipse).at(0);
  EXPECT_TRUE(IsBox(ring, CallKind::Ellipse, 90, kH - 110, 110, kH - 90));
  EXPECT_EQ(ring.PenState.Style, StyleDot);
  EXPECT_EQ(ring.BrushState.Filling, FillClear);

  TCadPolygon poly;
  poly.Closed = 1;
  poly.AddVertex(0, 0, 0);
  poly.AddVertex(100, 0, 0);
  poly.AddVertex(100, 100, 0);
  RecordingCanvas pc(kW, kH);
  DrawSelectionMark(poly, pc, c);
  // Drawing the mark also sets the flag; the test never set it.
  EXPECT_EQ(poly.Selected, 1);
  const auto segments = pc.Of(CallKind::Line);
  ASSERT_EQ(segments.size(), 3u);
  // The closing segment runs from the first vertex to the last, not back from the last, so the
  // ends are in this order.
  EXPECT_TRUE(IsLine(segments[2], 0, kH, 100, kH - 100));  // closing segment: first to last
  EXPECT_EQ(pc.Count(CallKind::Rectangle), 3u);
}

TEST(SelectionMarkTest, TextMarkAndUnselectedRepaint) {
  TCadText t = MakeText(0);
  t.Selected = 1;
  RecordingCanvas canvas(kW, kH);
  Draw(t, canvas, Context());
  const auto circles = canvas.Of(CallKind::Ellipse);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_TRUE(IsBox(circles[0], CallKind::Ellipse, 248, 278, 252, 282));  // around P1 (250, 280)
  const auto edges = canvas.Of(CallKind::Line);
  ASSERT_EQ(edges.size(), 4u);
  // The last edge goes from P3 up to P0 and closes the outline.
  EXPECT_TRUE(IsLine(edges[3], 200, 300, 200, 280));
  // Here the dots themselves are in the selection colour, unlike the line's black dots on blue.
  EXPECT_EQ(edges[0].PenState, (Pen{kBlue, 1, StyleDot, PenMode::Copy}));

  TCadPoint p;
  p.X = 10, p.Y = 10, p.Symbol = SymbolCross, p.Selected = 1;
  RecordingCanvas pc(kW, kH);
  // Clears the flag, paints the mark over in the background colour and draws the point again,
  // since the painted box also covers part of the symbol.
  DrawUnselected(p, pc, Context(1, true, kWhite));
  EXPECT_EQ(p.Selected, 0);
  const auto& calls = pc.Calls();
  ASSERT_EQ(calls.size(), 3u) << pc.Dump();
  EXPECT_TRUE(IsBox(calls[0], CallKind::Rectangle, 8, kH - 12, 12, kH - 8));
  EXPECT_EQ(calls[0].BrushState, (Brush{kWhite, FillSolid}));
  EXPECT_EQ(calls[1].PenState.PenColor, kBlack);  // the white point drawn again, black on white
}

// Half of 10 x 10 gives 50, written with three decimals. The readout sits at the first vertex,
// canvas (10, 500), moved 30 pixels down to y 530.
TEST(TemporaryEntitiesTest, AreaReadoutThirtyPixelsBelowTheFirstClick) {
  Drawing d;
  d.AddFirstLayer();
  TCadPolygon area;
  area.AddVertex(10, 100, 0);
  area.AddVertex(20, 100, 0);
  area.AddVertex(20, 110, 0);
  TCadPoint reference = MakeReferencePoint(5, 5, 0, 1);
  TemporaryEntities temp;
  // The temporary entities are passed by pointer and stay with the caller, but the redraw writes
  // to them: it closes the area, as checked below.
  temp.TempArea = &area;
  temp.ReferencePoint = &reference;
  RecordingCanvas canvas(kW, kH);
  RedrawDrawing(d, canvas, RenderOptions{kGray, kBlue}, temp);
  EXPECT_EQ(area.Closed, 1);
  const auto texts = canvas.Of(CallKind::TextOut);
  // The icon's two letters come at both ends, which puts the readout at index 2.
  ASSERT_EQ(texts.size(), 5u);  // X, Y, the area, X, Y
  const Call& readout = texts[2];
  EXPECT_EQ(readout.Text, "50.000");
  EXPECT_EQ(readout.A[0], 10);
  EXPECT_EQ(readout.A[1], kH - 100 + 30);
  EXPECT_EQ(readout.FontState, (Font{"Arial", 10, FontBold, 0, kBlack}));
  EXPECT_TRUE(readout.Opaque);
  EXPECT_EQ(readout.Background, 0xF8F8F8);
  // The reference point: red diagonal cross, drawn although ViewChanged is clear.
  const auto lines = canvas.Of(CallKind::Line);
  const bool found = std::any_of(lines.begin(), lines.end(), [](const Call& c) {
    // The point (5, 5) lies at canvas (5, 595), and a size of 1 takes the first diagonal from (4,
    // 594) to (6, 596).
    return c.A[0] == 4 && c.A[1] == kH - 6 && c.A[2] == 6 && c.A[3] == kH - 4 && c.PenState.PenColor == kRed;
  });
  EXPECT_TRUE(found) << canvas.Dump();
}

TEST(AxisIconTest, BlackOnSilverAndWhiteWhiteOtherwise) {
  for (Color bg : {kBlack, kWhite, kGray, kSilver}) {
    RecordingCanvas canvas(kW, kH);
    DrawAxisIcon(canvas, bg);
    // Only white and silver count as light here; gray gets a white icon.
    const Color expected = (bg == kWhite || bg == kSilver) ? kBlack : kWhite;
    ASSERT_EQ(canvas.Calls().size(), 8u);
    EXPECT_TRUE(IsLine(canvas.Calls()[5], 20, kH - 60, 27, kH - 50));
    // Texts are included, so the pen has to be set for the letters too, not just the font colour.
    for (const Call& c : canvas.Calls()) EXPECT_EQ(c.PenState.PenColor, expected);
    const Call x = canvas.Calls()[6];
    EXPECT_EQ(x.Text, "X");
    EXPECT_EQ(x.A[0], 66);
    EXPECT_EQ(x.A[1], kH - 28);
    EXPECT_EQ(x.FontState.FontColor, expected);
    EXPECT_EQ(x.BrushState.Filling, FillClear);
  }
}

// On paper the order differs from the screen: texts come before lines and points, and there is no
// clearing and no axis icon.
TEST(PrinterTest, PrinterOrderPrintableOnlyAndWhiteBecomesBlack) {
  Fixture fx;
  TCadPoint notPrintable = fx.d.NewPoint();
  notPrintable.Printable = 0;
  notPrintable.X = 3;
  fx.d.AddPoint(notPrintable);
  fx.d.CadTexts[1].Angle = 0;
  PrintContext pc;
  pc.Mapping.Scale = 0.01;
  pc.Mapping.DpiX = pc.Mapping.DpiY = 254;
  // World y 100 is the top of the page, so a canvas y is (100 - y) x 100: the line's first end at
  // y 2 lands at 9800. That is beyond the 4000 dots of this canvas, and the line is recorded all
  // the same.
  pc.Mapping.TopY = 100;
  RecordingCanvas canvas(4000, 4000);
  PrintLayers(fx.d, canvas, pc);
  std::vector<CallKind> kinds;
  for (const Call& c : canvas.Calls()) kinds.push_back(c.Kind);
  // Polygons, circles, texts, lines, points (a cross: two lines).
  EXPECT_EQ(kinds, (std::vector<CallKind>{CallKind::Polygon, CallKind::Ellipse, CallKind::TextRect, CallKind::Line,
                                          CallKind::Line, CallKind::Line}))
      << canvas.Dump();
  const Call line = canvas.Calls()[3];
  // 0.01 paper metres per unit at 10000 dots per metre: 100 dots per unit.
  EXPECT_TRUE(IsLine(line, 100, 9800, 800, 9100));
  EXPECT_EQ(line.PenState.PenColor, kBlack);
  EXPECT_EQ(line.PenState.Width, 1);
  const Call circle = canvas.Calls()[1];
  // The centre (50, 60) lands at (5000, 4000), and the radius 0.3 becomes 30 dots.
  EXPECT_TRUE(IsBox(circle, CallKind::Ellipse, 5000 - 30, 4000 - 30, 5000 + 30, 4000 + 30));
  // The text prints black and keeps its white in the drawing.
  EXPECT_EQ(canvas.Calls()[2].FontState.FontColor, kBlack);
  // Unlike the contrast colours on the screen, the black for paper is not stored in the text, so a
  // printout leaves the drawing's colours alone.
  EXPECT_EQ(fx.d.CadTexts[1].PenColor, kWhite);
  EXPECT_EQ(fx.d.CadTexts[1].PrintCorners[0], 7000);
  // The anchor's y is (100 - 80) x 100 = 2000, and P0 lies above it by the height of 20 that the
  // text also has on the screen.
  EXPECT_EQ(fx.d.CadTexts[1].PrintCorners[1], 2000 - 20);
  const Call point = canvas.Calls()[4];
  EXPECT_TRUE(IsLine(point, 1000 - 200, 8000, 1000 + 200, 8000));  // a = 0.01 x 1 x 10000 = 100? size 2 -> 200

  // A layer that is not printable silences all its entities, whatever their own flags say.
  fx.d.CadLayers[1].Printable = 0;
  RecordingCanvas none(4000, 4000);
  PrintLayers(fx.d, none, pc);
  EXPECT_TRUE(none.Calls().empty());
}

}  // namespace
}  // namespace tavorin

namespace tavorin {
namespace {

TEST(TextGeometryTest, MeasuredAgainOnlyWhenFontSizeStyleAngleOrTextChange) {
  Drawing d;
  d.AddFirstLayer();
  TCadText t = d.NewText();
  t.X = 100, t.Y = 100, t.Text = "abc", t.Size = 10, t.FixedSize = 1;
  d.AddText(t);
  d.CadPlan.ViewChanged = 1;
  // One canvas serves every redraw here, so its measure count adds up and differences between
  // redraws can be read off.
  RecordingCanvas canvas(kW, kH);
  RedrawDrawing(d, canvas, RenderOptions{});
  const std::size_t first = canvas.MeasureCount();
  EXPECT_EQ(d.CadTexts[1].CanvasWidth, 30);
  // A pan keeps the sizes: the box moves without measuring.
  d.CadPlan.ViewOriginX = 7;
  // ViewChanged is still set from above, so the origin is taken in: 100 + 7 = 107.
  RedrawDrawing(d, canvas, RenderOptions{});
  EXPECT_EQ(canvas.MeasureCount(), first);
  EXPECT_EQ(d.CadTexts[1].CanvasCorners[0], 107);
  // Changed by the properties panel without a view change: measured again.
  d.CadPlan.ViewChanged = 0;
  d.CadTexts[1].Text = "abcdef";
  RedrawDrawing(d, canvas, RenderOptions{});
  // Exactly one more measuring, that of the changed text.
  EXPECT_EQ(canvas.MeasureCount(), first + 1);
  EXPECT_EQ(d.CadTexts[1].CanvasWidth, 60);
  // P1 is the left edge plus the new width, 107 + 60 = 167; back in world units the origin of 7
  // comes off and gives 160.
  EXPECT_EQ(d.CadTexts[1].CanvasCorners[2], 167);
  EXPECT_DOUBLE_EQ(d.CadTexts[1].Corners[2], 160);
  d.CadTexts[1].Size = 20;
  RedrawDrawing(d, canvas, RenderOptions{});
  EXPECT_EQ(d.CadTexts[1].CanvasHeight, 40);
  // The box grows upwards from the anchor at canvas y 500, so a height of 40 puts its top at 460.
  EXPECT_EQ(d.CadTexts[1].CanvasCorners[1], kH - 100 - 40);
  const std::size_t measured = canvas.MeasureCount();
  // Nothing changed since the last redraw, so this one must not measure.
  RedrawDrawing(d, canvas, RenderOptions{});
  EXPECT_EQ(canvas.MeasureCount(), measured);
}

}  // namespace
}  // namespace tavorin
