/*
 * Checks the arithmetic that places a drawing on an 800 by 600 canvas and on paper. The zoom and
 * pan functions write scale and origin into a TCadPlan and return whether they did so. Most tests
 * then build a CanvasMapping from that plan and ask where a known world point lands, so both
 * halves must agree on one formula: column = world X * scale + origin X, with rows counted up from
 * the bottom edge. Extents feed ZoomExtended and are also tested alone, while PrinterMapping does
 * its own conversion to dots.
 */
#include "engine/view/view_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/model/canvas_mapping.h"
#include "engine/model/drawing.h"

namespace tavorin {
namespace {

constexpr int kW = 800, kH = 600;

TEST(CanvasMappingTest, RoundsHalfToEvenBothWays) {
  // Fields are scale, origin X, origin Y and canvas height. With scale 1 and origin 0 the world
  // value reaches the rounding unchanged, so exact halves really are exercised.
  const CanvasMapping m{1.0, 0.0, 0.0, kH};
  struct Case {
    double world;
    int column;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {3.49, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(m.WorldToCanvasX(c.world), c.column) << c.world;
    EXPECT_EQ(m.WorldToCanvasY(c.world), kH - c.column) << c.world;
  }
  // The origin is in pixels, not world units: column 30 gives (30 - 10) / 2 = 10, and 60 pixels
  // above the bottom gives (60 - 20) / 2 = 20.
  const CanvasMapping z{2.0, 10.0, 20.0, kH};
  EXPECT_DOUBLE_EQ(z.CanvasToWorldX(30), 10.0);
  EXPECT_DOUBLE_EQ(z.CanvasToWorldY(kH - 60), 20.0);
}

TEST(ZoomExtendedTest, EmptyDrawingPutsQuarterPointAtCentre) {
  Drawing d;
  TCadPlan& plan = d.CadPlan;
  // A span of zero is widened by half the canvas, so X runs from 0 to 400. The fit is 800 / 400 =
  // 2, halved to 1, and the middle of the widened span, 200, is what lands at the centre.
  ASSERT_TRUE(ZoomExtended(plan, d, kW, kH, {}));
  EXPECT_DOUBLE_EQ(plan.ViewScale, 1.0);
  EXPECT_EQ(plan.ViewChanged, 1);
  const CanvasMapping m = CanvasMapping::Of(plan, kH);
  EXPECT_EQ(m.WorldToCanvasX(kW / 4.0), kW / 2);
  EXPECT_EQ(m.WorldToCanvasY(kH / 4.0), kH / 2);
}

TEST(ZoomExtendedTest, SinglePointLandsAtQuarterFromLowerLeft) {
  Drawing d;
  d.AddFirstLayer();
  TCadPoint p = d.NewPoint();
  p.X = 1000;
  p.Y = 2000;
  d.AddPoint(p);
  ASSERT_TRUE(ZoomExtended(d.CadPlan, d, kW, kH, {}));
  EXPECT_DOUBLE_EQ(d.CadPlan.ViewScale, 1.0);
  const CanvasMapping m = CanvasMapping::Of(d.CadPlan, kH);
  // Widening only moves the upper end: X spans 1000 to 1400 with its middle at 1200, so the origin
  // is 400 - 1200 = -800 and the point falls in column 200.
  EXPECT_EQ(m.WorldToCanvasX(1000), kW / 4);
  EXPECT_EQ(m.WorldToCanvasY(2000), kH - kH / 4);
}

TEST(ZoomExtendedTest, FitsExtentsIntoHalfTheCanvasAndClamps) {
  Drawing d;
  d.AddFirstLayer();
  TCadLine l = d.NewLine();
  l.X1 = 0, l.Y1 = 0, l.X2 = 400, l.Y2 = 100;  // tighter in X: 800 / 400 = 2, halved
  d.AddLine(l);
  ASSERT_TRUE(ZoomExtended(d.CadPlan, d, kW, kH, {}));
  EXPECT_DOUBLE_EQ(d.CadPlan.ViewScale, 1.0);
  // The origin is half the canvas minus the scaled middle of the extents, here (200, 50) at scale
  // 1.
  EXPECT_DOUBLE_EQ(d.CadPlan.ViewOriginX, 400 - 200);
  EXPECT_DOUBLE_EQ(d.CadPlan.ViewOriginY, 300 - 50);

  // The limits are minimum, then maximum. The fit of 1.0 exceeds 0.5 and is clamped, and the call
  // still succeeds.
  ZoomLimits narrow{0.01, 0.5};
  ASSERT_TRUE(ZoomExtended(d.CadPlan, d, kW, kH, narrow));
  EXPECT_DOUBLE_EQ(d.CadPlan.ViewScale, 0.5);
}

TEST(ZoomExtendedTest, FailingArithmeticLeavesTheViewAlone) {
  // Coordinates so large that adding half the canvas changes nothing (the
  // span stays 0), and extents whose span overflows.
  for (double far : {1e300, 1e308}) {
    Drawing d;
    d.AddFirstLayer();
    TCadPoint a = d.NewPoint();
    a.X = far, a.Y = far;
    d.AddPoint(a);
    // The opposite corner makes the span 2e308, beyond the largest double of about 1.8e308, so it
    // becomes infinite.
    if (far == 1e308) {
      TCadPoint b = d.NewPoint();
      b.X = -far, b.Y = -far;
      d.AddPoint(b);
    }
    // Recognisable values, so that a partial write before the failure is noticed would show up
    // below.
    d.CadPlan.ViewScale = 3;
    d.CadPlan.ViewOriginX = 7;
    d.CadPlan.ViewOriginY = 9;
    EXPECT_FALSE(ZoomExtended(d.CadPlan, d, kW, kH, {})) << far;
    EXPECT_EQ(d.CadPlan.ViewScale, 3);
    EXPECT_EQ(d.CadPlan.ViewOriginX, 7);
    EXPECT_EQ(d.CadPlan.ViewOriginY, 9);
    EXPECT_EQ(d.CadPlan.ViewChanged, 0);
  }
}

TEST(ZoomWindowTest, WindowOfNoSizeGivesScaleTwoAndCornersAnyOrder) {
  TCadPlan plan;
  // The empty window is widened by half the canvas as well, but the fit of 800 / 400 = 2 is kept
  // whole, unlike in ZoomExtended.
  ASSERT_TRUE(ZoomWindow(plan, 50, 60, 50, 60, kW, kH, {}));
  EXPECT_DOUBLE_EQ(plan.ViewScale, 2.0);

  TCadPlan a, b;
  ASSERT_TRUE(ZoomWindow(a, 0, 0, 200, 100, kW, kH, {}));
  ASSERT_TRUE(ZoomWindow(b, 200, 0, 0, 100, kW, kH, {}));
  EXPECT_DOUBLE_EQ(a.ViewScale, 4.0);  // min(800 / 200, 600 / 100), not halved
  EXPECT_DOUBLE_EQ(a.ViewOriginX, b.ViewOriginX);
  EXPECT_DOUBLE_EQ(a.ViewOriginY, b.ViewOriginY);
  const CanvasMapping m = CanvasMapping::Of(a, kH);
  EXPECT_EQ(m.WorldToCanvasX(100), kW / 2);
  EXPECT_EQ(m.WorldToCanvasY(50), kH / 2);
}

TEST(ZoomAtCursorTest, PassesTheMaximumOnceThenRefuses) {
  TCadPlan plan;
  plan.ViewScale = 200000;
  const ZoomLimits limits{0.0000001, 263000};
  // The limit is compared with the scale before the step: 200000 is below 263000, so the zoom goes
  // ahead and ends at 300000, above the maximum. Only the next call is refused.
  ASSERT_TRUE(ZoomAtCursor(plan, kWheelZoomFactor, true, 1, 2, kW, kH, limits));
  EXPECT_DOUBLE_EQ(plan.ViewScale, 300000);
  // Cleared so that a refused call that still raised the flag would be caught.
  plan.ViewChanged = 0;
  const TCadPlan before = plan;
  EXPECT_FALSE(ZoomAtCursor(plan, kWheelZoomFactor, true, 1, 2, kW, kH, limits));
  EXPECT_EQ(plan.ViewScale, before.ViewScale);
  EXPECT_EQ(plan.ViewOriginX, before.ViewOriginX);
  EXPECT_EQ(plan.ViewChanged, 0);
}

TEST(ZoomAtCursorTest, ZoomOutStopsAtTheMinimumAndMovesMouseToCentre) {
  TCadPlan plan;
  plan.ViewScale = 0.3;
  const ZoomLimits limits{0.2, 10};
  // The position is in world units, and that point moves to the canvas centre. The scale drops by
  // a factor of 4, from 0.3 to 0.075, passing the minimum once.
  ASSERT_TRUE(ZoomAtCursor(plan, kClickZoomFactor, false, 100, 50, kW, kH, limits));
  EXPECT_DOUBLE_EQ(plan.ViewScale, 0.075);
  const CanvasMapping m = CanvasMapping::Of(plan, kH);
  EXPECT_EQ(m.WorldToCanvasX(100), kW / 2);
  EXPECT_EQ(m.WorldToCanvasY(50), kH / 2);
  EXPECT_FALSE(ZoomAtCursor(plan, kClickZoomFactor, false, 100, 50, kW, kH, limits));
  plan.ViewScale = 0.2;  // at the minimum: refused too
  EXPECT_FALSE(ZoomAtCursor(plan, kClickZoomFactor, false, 100, 50, kW, kH, limits));
}

TEST(PanTest, GrabbedPointStaysUnderTheCursor) {
  TCadPlan plan;
  plan.ViewScale = 2.5;
  plan.ViewOriginX = 13.25;
  plan.ViewOriginY = -40.5;
  CanvasMapping m = CanvasMapping::Of(plan, kH);
  // The anchor is taken once, in world units, and stays fixed through the whole drag.
  const double anchorX = m.CanvasToWorldX(300), anchorY = m.CanvasToWorldY(200);
  const int moves[][2] = {{310, 190}, {250, 260}, {0, 599}, {799, 0}};
  for (const auto& mv : moves) {
    // Each pan shifts the origin, so the mouse must be converted with a mapping rebuilt from the
    // current plan; a stale one would give the wrong world position. Moving from column 300 to 310
    // is 4 world units at scale 2.5, which shifts the origin by 10 pixels.
    m = CanvasMapping::Of(plan, kH);
    const double mouseX = m.CanvasToWorldX(mv[0]), mouseY = m.CanvasToWorldY(mv[1]);
    ASSERT_TRUE(PanView(plan, mouseX, mouseY, anchorX, anchorY));
    m = CanvasMapping::Of(plan, kH);
    EXPECT_EQ(m.WorldToCanvasX(anchorX), mv[0]);
    EXPECT_EQ(m.WorldToCanvasY(anchorY), mv[1]);
  }
}

TEST(ResizeTest, DrawingStaysAnchoredAtTheLowerLeftCorner) {
  TCadPlan plan;
  plan.ViewScale = 1.7;
  plan.ViewOriginY = 33;
  // A world Y that sits 10 pixels above the bottom edge; it must keep that distance at every
  // height, because the origin is measured from the bottom.
  const double y = CanvasMapping::Of(plan, kH).CanvasToWorldY(kH - 10);
  for (int height : {300, 600, 1000}) EXPECT_EQ(CanvasMapping::Of(plan, height).WorldToCanvasY(y), height - 10);
}

TEST(DrawingExtentsTest, EmptyDrawingIsAllZero) {
  Drawing d;
  const Extents e = DrawingExtents(d);
  EXPECT_EQ(e.MinX, 0);
  EXPECT_EQ(e.MinY, 0);
  EXPECT_EQ(e.MaxX, 0);
  EXPECT_EQ(e.MaxY, 0);
}

TEST(DrawingExtentsTest, EveryKindCountsAndHiddenOrInertDoNot) {
  Drawing d;
  d.AddFirstLayer();
  TCadPoint p = d.NewPoint();
  p.X = 0, p.Y = 5;  // X exactly 0: the next kind seeds min X and max X
  d.AddPoint(p);
  TCadLine l = d.NewLine();
  l.X1 = 10, l.Y1 = 20, l.X2 = -3, l.Y2 = 4;
  d.AddLine(l);
  TCadPolygon poly = d.NewPolygon();
  poly.AddVertex(7, -8, 0);
  poly.AddVertex(9, 30, 0);
  d.AddPolygon(poly);
  TCadPolygon single = d.NewPolygon();  // one vertex: inert
  single.AddVertex(-1000, -1000, 0);
  d.AddPolygon(single);
  TCadText t = d.NewText();
  t.X = 50, t.Y = 1, t.Text = "a long text is measured by its anchor only";
  d.AddText(t);
  TCadCircle c = d.NewCircle();
  c.X = 2, c.Y = 2, c.Radius = 5;
  d.AddCircle(c);
  TCadPoint hidden = d.NewPoint();
  hidden.X = 999, hidden.Visible = 0;
  d.AddPoint(hidden);
  TCadPoint deleted = d.NewPoint();
  deleted.Y = -999, deleted.Deleted = 1;
  d.AddPoint(deleted);
  TCadLine unfinished = d.NewLine();
  unfinished.Stage = 1, unfinished.X1 = 5000;
  d.AddLine(unfinished);

  const Extents e = DrawingExtents(d);
  // The line's X2 and the circle's left edge, 2 - 5, both give -3. The text anchor sets max X, and
  // the polygon sets both Y limits.
  EXPECT_EQ(e.MinX, -3);
  EXPECT_EQ(e.MaxX, 50);
  EXPECT_EQ(e.MinY, -8);
  EXPECT_EQ(e.MaxY, 30);
}

TEST(DrawingExtentsTest, SeedIsTheFirstNonZeroValueOfTheKindsInOrder) {
  // Only a circle and a point at 0: the circle seeds, then the fold brings the 0 back in.
  Drawing d;
  d.AddFirstLayer();
  TCadPoint p = d.NewPoint();
  d.AddPoint(p);
  TCadCircle c = d.NewCircle();
  c.X = 10, c.Y = 10, c.Radius = 1;
  d.AddCircle(c);
  const Extents e = DrawingExtents(d);
  // The circle seeds min X with 10 - 1 = 9; without the later fold over the point, the result
  // would stay 9 instead of 0.
  EXPECT_EQ(e.MinX, 0);
  EXPECT_EQ(e.MaxX, 11);
  EXPECT_EQ(e.MinY, 0);
  EXPECT_EQ(e.MaxY, 11);
}

TEST(PrinterMappingTest, ScaleAndOffsetsInDots) {
  PrinterMapping m;
  m.Scale = 0.001;
  m.DpiX = m.DpiY = 600;
  m.OffsetXcm = 2;
  m.OffsetYcm = 3;
  m.LeftX = 1000;
  m.TopY = 500;
  // At the left edge only the offset remains: 2 cm is 2 / 2.54 * 600 = 472.4 dots, and 3 cm from
  // the top is 708.7.
  EXPECT_EQ(m.ToColumn(1000), 472);
  EXPECT_EQ(m.ToRow(500), 709);
  // 100 drawing units at 1:1000 are 10 cm on paper: 2362.2 dots.
  m.OffsetXcm = m.OffsetYcm = 0;
  EXPECT_EQ(m.ToColumn(1100), 2362);
  // Rows grow downwards from TopY, so a smaller world Y gives a larger row.
  EXPECT_EQ(m.ToRow(400), 2362);
  EXPECT_EQ(m.PaperWidth(0.0001), 2);  // 600 x 0.0001 / 0.0254 = 2.36
  // 0.24 dots would round to 0; the width is held at one dot at least. PaperWidth takes metres on
  // paper, so Scale plays no part, whereas ScaledLength applies it.
  EXPECT_EQ(m.PaperWidth(0.00001), 1);
  EXPECT_EQ(m.ScaledLength(1.0), 24);  // 0.001 x 600 / 0.0254 = 23.6
}

}  // namespace
}  // namespace tavorin
