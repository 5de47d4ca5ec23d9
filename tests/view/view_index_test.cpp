// The indexed redraw against the plain one: the same drawing built twice,
// the same steps applied to both, and after every step the same calls on the
// canvas; after CatchUpCaches, the same caches in every entity.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "engine/model/drawing.h"
#include "engine/view/renderer.h"
#include "engine/view/view_index.h"
#include "engine/view/view_transform.h"
#include "support/recording_canvas.h"

namespace tavorin {
namespace {

using test::Call;
using test::RecordingCanvas;

// Every kind, style, symbol and text form over 2000 x 1000 units on three
// layers, with a few entities far larger than the rest and a few far away.
void Fill(Drawing& d) {
  d.AddFirstLayer();
  d.AddLayer("b", "");
  d.AddLayer("c", "");
  // The seed is fixed because Fill runs once for each twin, and both runs have to produce the same
  // drawing.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> ux(0, 2000), uy(0, 1000), step(-30, 30), unit(0, 1);
  for (int i = 0; i < 1500; ++i) {
    // Layers sit in slots 1 to 3. As i % 3 and i % 5 run independently, each kind gets 300
    // entities, 100 on each layer.
    const std::int32_t layer = d.CadLayers[1 + static_cast<std::uint32_t>(i % 3)].Id;
    const double x = ux(rng), y = uy(rng);
    switch (i % 5) {
      case 0: {
        TCadPoint p = d.NewPoint();
        p.X = x, p.Y = y, p.Symbol = i % kPointSymbolCount, p.Size = 0.5 + 3 * unit(rng), p.LayerId = layer;
        p.Thickness = i % 7 == 0 ? 2 : kDefaultThickness;
        d.AddPoint(std::move(p));
        break;
      }
      case 1: {
        TCadLine l = d.NewLine();
        l.X1 = x, l.Y1 = y, l.X2 = x + step(rng), l.Y2 = y + step(rng), l.LayerId = layer;
        l.Style = static_cast<std::uint8_t>(i % kLineStyleCount);
        d.AddLine(std::move(l));
        break;
      }
      case 2: {
        TCadPolygon p = d.NewPolygon();
        for (int k = 0; k < 4; ++k) p.AddVertex(x + step(rng), y + step(rng), 0);
        // About half the polygons stay open.
        p.Closed = i % 2, p.Filling = static_cast<std::uint8_t>(i % kFillingCount), p.LayerId = layer;
        d.AddPolygon(std::move(p));
        break;
      }
      case 3: {
        TCadCircle c = d.NewCircle();
        c.X = x, c.Y = y, c.Radius = 1 + 20 * unit(rng), c.Filling = i % 4 == 0 ? FillSolid : FillClear;
        c.LayerId = layer;
        d.AddCircle(std::move(c));
        break;
      }
      default: {
        TCadText t = d.NewText();
        t.X = x, t.Y = y, t.Size = 1 + 4 * unit(rng), t.LayerId = layer;
        // Among the texts, where i % 5 is 4, this picks every third one.
        t.Text = i % 15 == 4 ? "a longer label of the plan" : "P" + std::to_string(i);
        // Gives -30, 7.5 and 45 degrees, so there are no level texts, and the negative angle has
        // to be normalised on the way.
        t.Angle = (i % 3) * 37.5 - 30;
        // Every second text keeps its size on the screen, so its world extent changes with the
        // zoom and a box worked out once in world units would not do.
        t.FixedSize = i % 10 == 4 ? 1 : 0;
        if (t.FixedSize) t.Size = 12;
        // Black and white texts alternate, so a change of background replaces the colour of some
        // of them.
        t.PenColor = i % 2 ? kBlack : kWhite;
        t.FillColor = kBlack;
        t.Filling = i % 4 == 0 ? FillSolid : FillClear;
        d.AddText(std::move(t));
      }
    }
  }
  // Its box covers every window inside the plan, though its outline passes far outside it.
  TCadCircle huge = d.NewCircle();
  huge.X = 1000, huge.Y = 500, huge.Radius = 5000;
  d.AddCircle(std::move(huge));
  // The long edge runs right through the middle of the plan, at (1000, 500), while all its
  // vertices lie outside.
  TCadPolygon across = d.NewPolygon();
  across.AddVertex(-3000, -2000, 0);
  across.AddVertex(5000, 3000, 0);
  across.AddVertex(5000, -2000, 0);
  d.AddPolygon(std::move(across));
  // Stretches the extent of the drawing enormously. In the closest view, about 1000 pixels a unit,
  // it lies 1e10 pixels away, beyond the range of 32 bits.
  TCadPoint far = d.NewPoint();
  far.X = 1e7, far.Y = -1e7;
  d.AddPoint(std::move(far));
  TCadLine odd = d.NewLine();
  // NaN fails every comparison, so this line cannot be sorted in or out of a window by its
  // coordinates. The indexed redraw still has to treat it as the plain one does.
  odd.X1 = std::numeric_limits<double>::quiet_NaN(), odd.Y1 = 5, odd.X2 = 10, odd.Y2 = 10;
  d.AddLine(std::move(odd));
}

// Puts a call into one string, so a failed comparison prints both calls in readable form.
std::string Describe(const Call& c) {
  std::ostringstream s;
  s << static_cast<int>(c.Kind);
  for (std::int32_t a : c.A) s << ' ' << a;
  for (const CanvasPoint& p : c.Points) s << ' ' << p.X << ',' << p.Y;
  // The int{} makes style and filling print as numbers even if they are held in a byte, which a
  // stream would write as a character.
  s << " '" << c.Text << "' pen " << c.PenState.PenColor << '/' << c.PenState.Width << '/' << int{c.PenState.Style}
    << " brush " << c.BrushState.BrushColor << '/' << int{c.BrushState.Filling} << " bg " << c.Opaque << '/'
    << c.Background;
  // The font only matters to texts (measuring leaves other fonts set in between).
  if (c.Kind == test::CallKind::TextOut || c.Kind == test::CallKind::TextRect)
    s << " font " << c.FontState.Name << '/' << c.FontState.Size << '/' << c.FontState.Orientation << '/'
      << c.FontState.FontColor;
  return s.str();
}

// The calls of both canvases, one line each, so a difference shows where it is.
void ExpectSameCalls(const RecordingCanvas& plain, const RecordingCanvas& indexed, const std::string& step) {
  const std::vector<Call>& a = plain.Calls();
  const std::vector<Call>& b = indexed.Calls();
  // A failed ASSERT leaves only this helper; the test goes on with its next step. The sizes have
  // to agree before the loop reads both lists by one index.
  ASSERT_EQ(a.size(), b.size()) << step;
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(Describe(a[i]), Describe(b[i])) << step << ", call " << i;
}

// Reads through Display because writable access with [] counts as a change and would put the index
// out of date; the check must not alter what the following steps test.
void ExpectSameCaches(Drawing& plain, Drawing& indexed, const std::string& step) {
  const auto same = [&](const char* kind, std::uint32_t slot, bool equal) {
    EXPECT_TRUE(equal) << step << ": " << kind << " " << slot;
  };
  for (std::uint32_t s = 1; s <= plain.PointCount(); ++s) {
    const TCadPoint &a = plain.CadPoints.Display(s), &b = indexed.CadPoints.Display(s);
    same("point", s, a.CanvasX == b.CanvasX && a.CanvasY == b.CanvasY && a.CanvasZ == b.CanvasZ);
  }
  for (std::uint32_t s = 1; s <= plain.LineCount(); ++s) {
    const TCadLine &a = plain.CadLines.Display(s), &b = indexed.CadLines.Display(s);
    same("line", s,
         a.CanvasX1 == b.CanvasX1 && a.CanvasY1 == b.CanvasY1 && a.CanvasX2 == b.CanvasX2 && a.CanvasY2 == b.CanvasY2 &&
             a.CanvasXM == b.CanvasXM && a.CanvasYM == b.CanvasYM);
  }
  for (std::uint32_t s = 1; s <= plain.PolygonCount(); ++s)
    same("polygon", s, plain.CadPolygons.Display(s).CanvasPoints == indexed.CadPolygons.Display(s).CanvasPoints);
  for (std::uint32_t s = 1; s <= plain.CircleCount(); ++s) {
    const TCadCircle &a = plain.CadCircles.Display(s), &b = indexed.CadCircles.Display(s);
    same("circle", s, a.CanvasX == b.CanvasX && a.CanvasY == b.CanvasY && a.CanvasRadius == b.CanvasRadius);
  }
  for (std::uint32_t s = 1; s <= plain.TextCount(); ++s) {
    const TCadText &a = plain.CadTexts.Display(s), &b = indexed.CadTexts.Display(s);
    // Colours and angle belong here because drawing writes them back into the text, so a skipped
    // text can fall behind in them as well.
    bool equal = a.CanvasWidth == b.CanvasWidth && a.CanvasHeight == b.CanvasHeight && a.PenColor == b.PenColor &&
                 a.FillColor == b.FillColor && a.Angle == b.Angle;
    // World corners may be NaN, which does not equal itself, so two NaNs are accepted as the same.
    for (int k = 0; k < 10; ++k)
      equal = equal && a.CanvasCorners[k] == b.CanvasCorners[k] &&
              (a.Corners[k] == b.Corners[k] || (std::isnan(a.Corners[k]) && std::isnan(b.Corners[k])));
    same("text", s, equal);
  }
}

// True when some cache differs between the two drawings (the indexed one left entities behind).
bool AnyCacheDiffers(Drawing& plain, Drawing& indexed) {
  // Looking at x alone is enough: it is used after zooms and pans, which shift x. One entity left
  // behind is all that has to be found.
  for (std::uint32_t s = 1; s <= plain.PointCount(); ++s)
    if (plain.CadPoints.Display(s).CanvasX != indexed.CadPoints.Display(s).CanvasX) return true;
  for (std::uint32_t s = 1; s <= plain.TextCount(); ++s)
    if (plain.CadTexts.Display(s).CanvasCorners[0] != indexed.CadTexts.Display(s).CanvasCorners[0]) return true;
  return false;
}

// Two equal drawings, one redrawn plainly and one with a RedrawMemory kept from step to step. The
// memory belongs to `indexed` alone, and options and canvas size are members so that a step can
// change them for both.
struct Twin {
  Drawing plain, indexed;
  RedrawMemory memory;
  RenderOptions options{kBlack, kBlue};
  std::int32_t width = 800, height = 600;

  Twin() {
    Fill(plain);
    Fill(indexed);
  }
  // Applies `change` to both drawings, redraws both and compares the calls.
  void Step(const std::string& name, bool viewChanged, const std::function<void(Drawing&)>& change = {}) {
    // Both drawings get the same change. The flag is set after it, so the step's argument decides
    // even if the change touched the flag itself.
    for (Drawing* d : {&plain, &indexed}) {
      if (change) change(*d);
      d->CadPlan.ViewChanged = viewChanged ? 1 : 0;
    }
    // New canvases for every step, so only this step's calls are compared.
    RecordingCanvas a(width, height), b(width, height);
    RedrawDrawing(plain, a, options);
    RedrawDrawing(indexed, b, options, {}, memory);
    // Cleared here so that CatchUp and the change of the next step begin with no pending view
    // change.
    plain.CadPlan.ViewChanged = indexed.CadPlan.ViewChanged = 0;
    ExpectSameCalls(a, b, name);
  }
  void CatchUp() {
    // The canvas is only a tool for the catching up; its calls are not compared with anything.
    RecordingCanvas b(width, height);
    CatchUpCaches(indexed, b, memory);
  }
};

void Zoom(Drawing& d, double x1, double y1, double x2, double y2, std::int32_t w, std::int32_t h) {
  // The limits are so wide that none of the zooms in these tests is cut short.
  ZoomWindow(d.CadPlan, x1, y1, x2, y2, w, h, ZoomLimits{1e-9, 1e9});
}

// The steps build on each other: each starts from the index, lists and stale caches left by the
// one before, so their order is part of the test.
TEST(ViewIndexTest, IndexedRedrawsMatchFullRedrawsThroughZoomPanResizeAndEdits) {
  Twin t;
  t.Step("extents", true, [&](Drawing& d) { Zoom(d, 0, 0, 2000, 1000, t.width, t.height); });
  t.Step("same view", false);
  t.Step("zoomed in", true, [&](Drawing& d) { Zoom(d, 900, 400, 1000, 460, t.width, t.height); });
  // Without unvisited entities the steps below would compare two full redraws and prove nothing
  // about the index.
  ASSERT_TRUE(t.memory.State.Stale) << "the zoomed view must have left entities unvisited";
  EXPECT_TRUE(AnyCacheDiffers(t.plain, t.indexed));
  t.Step("zoomed, same view", false);
  t.Step("panned", true, [](Drawing& d) { PanView(d.CadPlan, 130, -70, 0, 0); });
  // The wider canvas uncovers entities that were skipped before. Their caches have to be brought
  // to the view of the last mapping, as the plain drawing has them.
  t.width = 1000, t.height = 700;
  t.Step("canvas grown, view kept", false);
  t.Step("selected off and on the canvas", false, [](Drawing& d) {
    // Set through Display, so the store is not marked as changed and the index stays in use. Marks
    // have to appear all the same, for entities in view only.
    for (std::uint32_t s = 1; s <= d.LineCount(); s += 7) d.CadLines.Display(s).Selected = 1;
    for (std::uint32_t s = 1; s <= d.TextCount(); s += 5) d.CadTexts.Display(s).Selected = 1;
  });
  t.Step("a point moved into the view", true, [](Drawing& d) {
    // Writable access puts the index out of date; with the old one the point would still be looked
    // for at its former place.
    TCadPoint& p = d.CadPoints[3];
    p.X = 950, p.Y = 430;
  });
  t.Step("a text moved, no view change", false, [](Drawing& d) {
    // Without a view change the plain redraw leaves this text where its caches put it, so the
    // indexed one must not move it early.
    TCadText& text = d.CadTexts[2];
    text.X = 960, text.Y = 440;
  });
  t.Step("zoomed again", true, [&](Drawing& d) { Zoom(d, 1500, 100, 1700, 250, t.width, t.height); });
  // The background decides which colours are replaced and stored in the texts, also in those out
  // of view, so it counts as something the skipped entities can miss.
  t.Step("white background", false, [&](Drawing&) { t.options.BackgroundColor = kWhite; });
  t.Step("silver background, zoomed", true, [&](Drawing& d) {
    t.options.BackgroundColor = kSilver;
    Zoom(d, 200, 200, 260, 240, t.width, t.height);
  });
  t.Step("a layer hidden", true, [](Drawing& d) { d.CadLayers[2].Visible = 0; });
  // The whole plan of 2000 units shrinks to about one pixel.
  t.Step("far out", true, [&](Drawing& d) { Zoom(d, -1e6, -1e6, 1e6, 1e6, t.width, t.height); });
  t.Step("very close", true, [&](Drawing& d) {
    const TCadText& text = d.CadTexts[9];
    Zoom(d, text.X - 0.5, text.Y - 0.3, text.X + 0.5, text.Y + 0.3, t.width, t.height);
  });
  t.Step("very close, same view", false);
  // Draws a picture at another size, which overwrites the caches of both drawings without telling
  // the memory, and then puts the view back. The next indexed redraw has to notice that the caches
  // are no longer those it left.
  t.Step("after a picture on another canvas", false, [&](Drawing& d) {
    // A copy, not a reference, since Zoom changes the plan in place.
    const TCadPlan view = d.CadPlan;
    Zoom(d, 0, 0, 500, 500, 300, 200);
    RecordingCanvas other(300, 200);
    RedrawWithViewChange(d, other, t.options);
    d.CadPlan = view;
  });
  t.Step("zoomed after the picture", true, [&](Drawing& d) { Zoom(d, 600, 300, 700, 360, t.width, t.height); });
  // Entities skipped in several of the steps above have to end with the caches of the last view,
  // as if they had been visited every time.
  t.CatchUp();
  ExpectSameCaches(t.plain, t.indexed, "after catching up");
  t.Step("back to the extents", true, [&](Drawing& d) { Zoom(d, 0, 0, 2000, 1000, t.width, t.height); });
  t.CatchUp();
  ExpectSameCaches(t.plain, t.indexed, "at the extents");
}

TEST(ViewIndexTest, CatchUpGivesSkippedEntitiesTheCachesOfTheLastView) {
  Twin t;
  t.Step("extents", true, [&](Drawing& d) { Zoom(d, 0, 0, 2000, 1000, t.width, t.height); });
  t.Step("zoomed in", true, [&](Drawing& d) { Zoom(d, 300, 300, 400, 360, t.width, t.height); });
  // A second mapped redraw after the zoom, so skipped entities are now more than one view behind
  // and must come out at the panned one.
  t.Step("panned", true, [](Drawing& d) { PanView(d.CadPlan, 50, 50, 0, 0); });
  EXPECT_TRUE(AnyCacheDiffers(t.plain, t.indexed));
  t.CatchUp();
  EXPECT_FALSE(t.memory.State.Stale);
  ExpectSameCaches(t.plain, t.indexed, "after catching up");
  // An edit after the zoom sends the next redraw through every entity again.
  t.Step("an edit", false, [](Drawing& d) { d.CadCircles[1].Radius = 300; });
  ExpectSameCaches(t.plain, t.indexed, "after the edit");
}

TEST(ViewIndexTest, QueryFindsBoxesThatReachTheWindowAndSkipsTheRest) {
  Drawing d;
  d.AddFirstLayer();
  // Points get their slots in the order of these calls, from 1 upwards, and the checks below go by
  // those numbers.
  const auto point = [&](double x, double y, double size) {
    TCadPoint p = d.NewPoint();
    p.X = x, p.Y = y, p.Size = size;
    d.AddPoint(std::move(p));
  };
  point(5, 5, 1);                                           // inside
  point(100, 100, 1);                                       // far outside
  point(30, 5, 19.5);                                       // its symbol reaches into the window
  point(12.5, 5, 0);                                        // outside by less than the pixel slack at this scale
  // These take slots 5 to 2004, all far from the first window.
  for (int i = 0; i < 2000; ++i) point(1000 + i, 1000, 1);  // enough to fill several cells
  ViewIndex index;
  // The second argument is the number of pixels to a point of text size: 96 dots an inch over 72
  // points an inch, 4/3.
  index.Build(d, 96.0 / 72);
  EXPECT_TRUE(index.Matches(d));
  SlotBits bits;
  // True means that the bits hold the answer. At scale 1 the edges at 30 - 19.5 = 10.5 and 12.5
  // lie only half and two and a half pixels past the window's 10, close enough to count as
  // reaching it.
  ASSERT_TRUE(index.Query(ViewIndex::kPoints, WorldWindow{0, 0, 10, 10}, 1.0, bits));
  // One bit for each slot, 64 to a word: slot 70 is bit 6 of word 1.
  const auto has = [&](std::uint32_t s) { return (bits[s / 64] >> (s % 64)) & 1; };
  EXPECT_TRUE(has(1));
  EXPECT_FALSE(has(2));
  EXPECT_TRUE(has(3));
  EXPECT_TRUE(has(4));
  for (std::uint32_t s = 5; s <= d.PointCount(); ++s) ASSERT_FALSE(has(s)) << s;
  // A window holding every box: the caller walks the whole store.
  EXPECT_FALSE(index.Query(ViewIndex::kPoints, WorldWindow{-100, -100, 5000, 5000}, 1.0, bits));
  // Any change through the store's writable access makes the index out of date.
  d.CadPoints[2].X = 6;
  EXPECT_FALSE(index.Matches(d));
}

// The paint lists kept between redraws: refilled, never added to, so every
// redraw paints what the plain one paints; and given back once a redraw fills
// a quarter of them or less, so a drawing mostly deleted does not keep the
// room of its largest redraw.
TEST(ViewIndexTest, KeptPaintListsAreRefilledAndGivenBackWhenTheDrawingShrinks) {
  Twin t;
  for (Drawing* d : {&t.plain, &t.indexed})
    for (int i = 0; i < 20000; ++i) {
      TCadPoint p = d->NewPoint();
      // Spread over the plan, so the view of the extents shows all of them and the lists grow to
      // full length.
      p.X = i % 2000, p.Y = (i * 7) % 1000;
      d->AddPoint(std::move(p));
    }
  // Adds up capacity, not size, because the test is about the memory held and not about what the
  // last redraw listed.
  const auto held = [&] {
    std::size_t n = 0;
    for (const auto& list : t.memory.Lists.Points) n += list.capacity();
    return n;
  };
  t.Step("extents", true, [&](Drawing& d) { Zoom(d, 0, 0, 2000, 1000, t.width, t.height); });
  const std::size_t full = held();
  ASSERT_GE(full, 20000u);
  t.Step("same view", false);
  EXPECT_EQ(held(), full) << "a redraw of the same drawing reuses the lists";
  t.Step("most points deleted", false, [](Drawing& d) {
    // Leaves slots 1 to 99 of more than 20000, far below a quarter. Display does not mark the
    // store, so MarkChanged has to follow, once for the whole loop.
    for (std::uint32_t s = 100; s <= d.PointCount(); ++s) d.CadPoints.Display(s).Deleted = 1;
    d.CadPoints.MarkChanged();
  });
  EXPECT_LT(held(), full / 4);
  t.Step("points back", false, [](Drawing& d) {
    for (std::uint32_t s = 100; s <= d.PointCount(); ++s) d.CadPoints.Display(s).Deleted = 0;
    d.CadPoints.MarkChanged();
  });
  // The lists grow again when they are needed, so giving the room back loses no points.
  EXPECT_GE(held(), 20000u);
  // Dropping the memory also frees the lists at once, without waiting for another redraw.
  t.memory.Invalidate();
  EXPECT_EQ(held(), 0u);
}

}  // namespace
}  // namespace tavorin
