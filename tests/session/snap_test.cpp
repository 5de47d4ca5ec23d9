// Snap: the five kinds, their order and precedence, the square window, the
// intersection rules and their quirks, each case run with and without the
// grid index (they must agree), plus a randomized comparison of the two.

#include <algorithm>
#include <functional>
#include <tuple>
#include <random>

#include "engine/session/interaction/selection.h"
#include "engine/session/interaction/snap.h"
#include "session/mouse_fixture.h"

namespace tavorin {
namespace {

using test::MouseTest;

class Snap : public MouseTest {
 protected:
  // Switches on exactly the kinds named by their letters: P point, E end,
  // M middle, I intersection, C centre.
  void Modes(const std::string& on) {
    Settings& s = session.settings;
    s.SnapPoint = on.find('P') != std::string::npos ? "on" : "off";
    s.SnapEndline = on.find('E') != std::string::npos ? "on" : "off";
    s.SnapMiddleline = on.find('M') != std::string::npos ? "on" : "off";
    s.SnapIntersection = on.find('I') != std::string::npos ? "on" : "off";
    s.SnapCenter = on.find('C') != std::string::npos ? "on" : "off";
  }
  bool SnapAt(std::int32_t px, std::int32_t py, bool index) {
    MouseAtPixel(px, py);
    PointerContext c = session.Pointer(index);
    return RunSnap(c, session.settings);
  }
  // How often the searches found something over the probes.
  struct Found {
    int snaps = 0, hovers = 0, grips = 0;
  };
  // Mouse positions and tolerances at random over the canvas and a little
  // beyond: snap, the hover test and the grip search through the index give
  // exactly what a full scan of the stores gives.
  Found CompareIndexWithScan(std::mt19937& rng, int probes) {
    std::uniform_int_distribution<int> px(-20, 820), py(-20, 620), tol(1, 30);
    Found found;
    for (int i = 0; i < probes; ++i) {
      session.settings.SnapTolerance = tol(rng);
      const std::int32_t mx = px(rng), my = py(rng);
      MouseState results[2];
      bool hit[2];
      std::string hoverKind[2];
      std::uint32_t hoverIndex[2];
      std::optional<Grip> grip[2];
      for (int index = 0; index < 2; ++index) {
        MouseAtPixel(mx, my);
        PointerContext c = session.Pointer(index == 1);
        hit[index] = RunSnap(c, session.settings);
        results[index] = session.mouse;
        MouseAtPixel(mx, my);
        HoverTest(c, "all", session.interaction.Hover, session.feedback, DrawContext{});
        hoverKind[index] = session.interaction.Hover.HoverKind;
        hoverIndex[index] = session.interaction.Hover.HoverIndex;
        MouseAtPixel(mx, my);
        grip[index] = PickGrip(c, "all", 0);
      }
      EXPECT_EQ(hit[0], hit[1]) << mx << "," << my;
      EXPECT_EQ(results[0].MouseWorldX, results[1].MouseWorldX);
      EXPECT_EQ(results[0].MouseWorldY, results[1].MouseWorldY);
      EXPECT_EQ(results[0].MouseCanvasX, results[1].MouseCanvasX);
      EXPECT_EQ(hoverKind[0], hoverKind[1]) << mx << "," << my;
      EXPECT_EQ(hoverIndex[0], hoverIndex[1]) << mx << "," << my;
      EXPECT_EQ(grip[0].has_value(), grip[1].has_value()) << mx << "," << my;
      if (grip[0] && grip[1]) {
        EXPECT_EQ(grip[0]->X, grip[1]->X);
      }
      found.snaps += hit[0];
      found.hovers += !hoverKind[0].empty();
      found.grips += grip[0].has_value();
    }
    return found;
  }
};

struct SnapCase {
  const char* name;
  std::string modes;
  std::function<void(MouseTest&, Session&)> build;
  std::int32_t mouseX, mouseY;  // pixel; the drawing point is (x, 600 - y)
  bool snapped;
  double x, y;                    // the mouse drawing point afterwards
  std::int32_t canvasX, canvasY;  // the mouse pixel afterwards
};

TEST_F(Snap, CasesAgreeWithAndWithoutTheIndex) {
  auto point = [](double x, double y) {
    return [=](MouseTest&, Session& s) {
      TCadPoint p = s.drawing.NewPoint();
      p.X = x, p.Y = y;
      s.drawing.AddPoint(p);
    };
  };
  auto line = [](double x1, double y1, double x2, double y2) {
    return [=](MouseTest&, Session& s) {
      TCadLine l = s.drawing.NewLine();
      l.X1 = x1, l.Y1 = y1, l.X2 = x2, l.Y2 = y2;
      s.drawing.AddLine(l);
    };
  };
  auto circle = [](double x, double y, double r) {
    return [=](MouseTest&, Session& s) {
      TCadCircle c = s.drawing.NewCircle();
      c.X = x, c.Y = y, c.Radius = r;
      s.drawing.AddCircle(c);
    };
  };
  auto polygon = [](std::vector<std::pair<double, double>> v, bool closed) {
    return [=](MouseTest&, Session& s) {
      TCadPolygon p = s.drawing.NewPolygon();
      for (auto [x, y] : v) p.AddVertex(x, y, 0);
      p.Closed = closed ? 1 : 0;
      s.drawing.AddPolygon(p);
    };
  };
  auto both = [](auto a, auto b) {
    return [=](MouseTest& t, Session& s) {
      a(t, s);
      b(t, s);
    };
  };
  using B = std::function<void(MouseTest&, Session&)>;
  const SnapCase cases[] = {
      {"a point 10 pixels right and above snaps", "PEMIC", point(410, 310), 400, 300, true, 410, 310, 410, 290},
      {"a point 11 pixels right does not", "PEMIC", point(411, 300), 400, 300, false, 400, 300, 400, 300},
      {"a point 11 pixels above does not", "PEMIC", point(400, 311), 400, 300, false, 400, 300, 400, 300},
      {"the earlier point wins over a nearer one", "PEMIC", both(point(408, 308), point(401, 301)), 400, 300, true, 408,
       308, 408, 292},
      {"a line end beats a point", "PEMIC", both(point(405, 300), line(403, 303, 700, 500)), 400, 300, true, 403, 303,
       403, 297},
      {"the reference point snaps", "P", B([](MouseTest&, Session& s) {
         s.temp.ReferencePoint = MakeReferencePoint(405, 295, 7, s.drawing.CurrentLayerId());
       }),
       400, 300, true, 405, 295, 405, 305},
      {"a closed polygon offers the middle of its closing segment", "M",
       polygon({{390, 300}, {390, 400}, {410, 400}, {410, 300}}, true), 400, 300, true, 400, 300, 400, 300},
      {"an open polyline does not", "M", polygon({{390, 300}, {390, 400}, {410, 400}, {410, 300}}, false), 400, 300,
       false, 400, 300, 400, 300},
      {"polygon vertices snap as ends", "E", polygon({{100, 100}, {405, 298}, {100, 500}}, false), 400, 300, true, 405,
       298, 405, 302},
      {"two crossing lines: the crossing, the pixel stays", "PEMIC",
       both(line(300, 200, 600, 500), line(300, 400, 600, 100)), 404, 298, true, 400, 300, 404, 298},
      {"three lines, the first two parallel: no crossing", "PEMIC",
       both(both(line(100, 296, 500, 296), line(100, 304, 500, 304)), line(396, 100, 396, 400)), 400, 300, false, 400,
       300, 400, 300},
      {"a centre near the crossing wins over it", "PEMIC",
       both(both(line(300, 200, 600, 500), line(300, 400, 600, 100)), circle(402, 300, 50)), 404, 298, true, 402, 300,
       402, 300},
      {"a line meets a circle", "I", both(line(300, 300, 500, 300), circle(440, 300, 40)), 402, 297, true, 400, 300,
       402, 297},
      {"two circles meet", "I", both(circle(370, 300, 40), circle(430, 300, 40)), 402, 276, true, 400,
       300 + std::sqrt(700.0), 402, 276},
      {"grid and perpendicular alone never snap", "", point(400, 300), 400, 300, false, 400, 300, 400, 300},
  };
  for (const SnapCase& k : cases) {
    D().ClearDrawing();
    D().AddFirstLayer();
    session.temp.ReferencePoint.reset();
    k.build(*this, session);
    Redraw();
    Modes(k.modes);
    session.settings.SnapPerpendicular = session.settings.SnapGrid = "on";
    for (bool index : {false, true}) {
      EXPECT_EQ(SnapAt(k.mouseX, k.mouseY, index), k.snapped) << k.name << (index ? " (index)" : "");
      EXPECT_NEAR(session.mouse.MouseWorldX, k.x, 1e-9) << k.name;
      EXPECT_NEAR(session.mouse.MouseWorldY, k.y, 1e-9) << k.name;
      EXPECT_EQ(session.mouse.MouseCanvasX, k.canvasX) << k.name;
      EXPECT_EQ(session.mouse.MouseCanvasY, k.canvasY) << k.name;
    }
  }
}

TEST_F(Snap, ThePointSnapTakesTheZOfTheEntity) {
  TCadPoint& p = AddPoint(402, 302, false);
  p.Z = 12.5;
  Redraw();
  Modes("P");
  EXPECT_TRUE(SnapAt(400, 300, true));
  EXPECT_EQ(session.mouse.MouseWorldZ, 12.5);
}

TEST_F(Snap, DeletedAndHiddenEntitiesAreNotCandidates) {
  AddPoint(402, 302, false).Deleted = 1;
  AddPoint(403, 303, false).Visible = 0;
  Redraw();
  Modes("PEMIC");
  EXPECT_FALSE(SnapAt(400, 300, false));
  EXPECT_FALSE(SnapAt(400, 300, true));
}

struct SegmentCase {
  const char* name;
  double s[8];
  bool meets;
  double x, y;
};

TEST(SegmentIntersectionTest, Table) {
  const SegmentCase cases[] = {
      {"crossing", {0, 0, 10, 10, 0, 10, 10, 0}, true, 5, 5},
      {"touching at an end counts", {0, 0, 10, 0, 10, 0, 10, 10}, true, 10, 0},
      {"T junction", {0, 0, 10, 0, 5, 0, 5, 10}, true, 5, 0},
      {"apart", {0, 0, 10, 0, 0, 1, 10, 1}, false, 0, 0},
      {"would cross if longer", {0, 0, 4, 4, 0, 10, 10, 0}, false, 0, 0},
      {"overlapping collinear gives the third point", {0, 0, 10, 0, 5, 0, 15, 0}, true, 5, 0},
      {"collinear apart", {0, 0, 4, 0, 5, 0, 15, 0}, false, 0, 0},
  };
  for (const SegmentCase& k : cases) {
    double x = 0, y = 0;
    EXPECT_EQ(SegmentIntersection(k.s[0], k.s[1], k.s[2], k.s[3], k.s[4], k.s[5], k.s[6], k.s[7], x, y), k.meets)
        << k.name;
    if (k.meets) {
      EXPECT_DOUBLE_EQ(x, k.x) << k.name;
      EXPECT_DOUBLE_EQ(y, k.y) << k.name;
    }
  }
}

TEST_F(Snap, NearSegmentUsesTheClosestPointOfTheSegmentOnly) {
  PointerContext c = session.Pointer(false);
  MouseAtPixel(400, 300);
  EXPECT_TRUE(NearSegment(c, 390, 310, 410, 310));   // 10 above the cursor
  EXPECT_FALSE(NearSegment(c, 390, 311, 410, 311));  // 11 above
  EXPECT_FALSE(NearSegment(c, 411, 300, 500, 300));  // the line through it would pass, the segment ends short
  EXPECT_TRUE(NearSegment(c, 402, 302, 402, 302));   // a segment of no length is its point
}

// The index only narrows the search: on any drawing, at any mouse position,
// snap, the hover test and the grip search give what a full scan gives.
TEST_F(Snap, TheIndexAgreesWithAFullScanOnRandomDrawings) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> x(-150, 950), y(-150, 750), small(-40, 40), radius(1, 120);
  std::uniform_int_distribution<int> coin(0, 9);
  for (int i = 0; i < 120; ++i) {
    const bool selected = coin(rng) < 3;
    TCadPoint& p = AddPoint(x(rng), y(rng), selected);
    p.Visible = coin(rng) == 0 ? 0 : 1;
    const double ax = x(rng), ay = y(rng);
    AddLine(ax, ay, ax + small(rng) * (coin(rng) < 2 ? 20 : 1), ay + small(rng), selected);
    const double bx = x(rng), by = y(rng);
    AddPolygon({{bx, by}, {bx + small(rng), by + small(rng)}, {bx + small(rng), by - small(rng)}}, coin(rng) < 5,
               selected);
    AddCircle(x(rng), y(rng), radius(rng), selected);
    TCadText& t = AddText(x(rng), y(rng), selected);
    t.Size = 12;
    t.FixedSize = 1;
    t.Angle = coin(rng) * 36;
  }
  Redraw();
  const Found found = CompareIndexWithScan(rng, 3000);
  // The drawing is dense enough that every search finds something often.
  EXPECT_GT(found.snaps, 300);
  EXPECT_GT(found.hovers, 300);
  EXPECT_GT(found.grips, 50);
}

// A drawing that crowds the canvas (here 250,000 points and 60,000 short
// lines on 800 x 600 pixels, hundreds in every cell of the grid): the runs of
// the cells a search takes are merged in store order, and the searches still
// give what a full scan gives.
TEST_F(Snap, TheIndexAgreesWithAFullScanOnACrowdedCanvas) {
  std::mt19937 rng(777);
  std::uniform_real_distribution<double> x(-30, 830), y(-30, 630), small(-6, 6);
  std::uniform_int_distribution<int> coin(0, 9);
  for (int i = 0; i < 250000; ++i) AddPoint(x(rng), y(rng), coin(rng) == 0);
  for (int i = 0; i < 60000; ++i) {
    const double ax = x(rng), ay = y(rng);
    AddLine(ax, ay, ax + small(rng), ay + small(rng), coin(rng) == 0);
  }
  for (int i = 0; i < 50; ++i) AddCircle(x(rng), y(rng), 5 + coin(rng) * 10, coin(rng) < 3);
  Redraw();
  const Found found = CompareIndexWithScan(rng, 400);
  EXPECT_GT(found.snaps, 300);
  EXPECT_GT(found.hovers, 300);
  EXPECT_GT(found.grips, 100);
}

// In a crowded cell the index answers with the entities near the square, not
// with the whole cell: every point within the tolerance is among them, and
// none lies farther than the filing's rounding room (and the short tail a
// point is caught by) beyond it.
TEST_F(Snap, ACrowdedCellYieldsOnlyTheEntitiesNearTheSquare) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> x(360, 440), y(260, 340);
  for (int i = 0; i < 4000; ++i) AddPoint(x(rng), y(rng), false);
  Redraw();
  for (const auto& [mx, my, t] : {std::tuple{400, 300, 3}, {383, 271, 1}, {416, 318, 6}, {352, 300, 2}}) {
    SCOPED_TRACE(testing::Message() << mx << "," << my << " t " << t);
    MouseAtPixel(mx, my);
    const PointerContext c = session.Pointer(true);
    ASSERT_TRUE(c.index != nullptr && c.index->Covers(mx, my, t));
    std::vector<std::uint32_t> found;
    c.index->Query(IndexKind::Point, mx, my, t, found);
    const Drawing& d = session.drawing;
    int near = 0;
    for (std::uint32_t s = 1; s <= d.PointCount(); ++s) {
      const TCadPoint& p = d.CadPoints[s];
      if (std::abs(p.CanvasX - mx) > t || std::abs(p.CanvasY - my) > t) continue;
      ++near;
      EXPECT_TRUE(std::binary_search(found.begin(), found.end(), s)) << "slot " << s;
    }
    for (std::uint32_t s : found) {
      const TCadPoint& p = d.CadPoints[s];
      EXPECT_LE(std::abs(p.CanvasX - mx), t + 5) << "slot " << s;
      EXPECT_LE(std::abs(p.CanvasY - my), t + 5) << "slot " << s;
    }
    if (t >= 3) {
      EXPECT_GT(near, 0);
    }
  }
}

// Walking the index gives the slots the query lists, in the same order, at
// any square (a tolerance of hundreds of pixels takes more cells than the walk
// keeps cursors for), and stops where its caller says.
TEST_F(Snap, TheWalkGivesWhatTheQueryLists) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> x(-30, 830), y(-30, 630), small(-40, 40);
  for (int i = 0; i < 20000; ++i) AddPoint(x(rng), y(rng), false);
  for (int i = 0; i < 3000; ++i) {
    const double ax = x(rng), ay = y(rng);
    AddLine(ax, ay, ax + small(rng), ay + small(rng), false);
  }
  Redraw();
  const PointerContext c = session.Pointer(true);
  ASSERT_NE(c.index, nullptr);
  AddPoint(400, 300, false);  // appended after the filing: listed at the end
  std::uniform_int_distribution<int> px(0, 800), py(0, 600);
  for (const double t : {0.0, 3.0, 10.0, 30.0, 120.0}) {
    for (int probe = 0; probe < 40; ++probe) {
      const std::int32_t mx = px(rng), my = py(rng);
      if (!c.index->Covers(mx, my, t)) continue;
      SCOPED_TRACE(testing::Message() << mx << "," << my << " t " << t);
      session.PointerIndex();  // takes the appended point in
      for (const IndexKind kind : {IndexKind::Point, IndexKind::Line}) {
        std::vector<std::uint32_t> listed, walked;
        c.index->Query(kind, mx, my, t, listed);
        EXPECT_FALSE(c.index->Walk(kind, mx, my, t, [&](std::uint32_t s) {
          walked.push_back(s);
          return false;
        }));
        EXPECT_EQ(walked, listed);
        EXPECT_GE(c.index->Reach(kind, mx, my, t), listed.size());
        if (listed.size() < 2) continue;
        const std::size_t stop = listed.size() / 2;
        std::size_t seen = 0;
        EXPECT_TRUE(c.index->Walk(kind, mx, my, t, [&](std::uint32_t s) {
          EXPECT_EQ(s, listed[seen]);
          return ++seen == stop + 1;
        }));
        EXPECT_EQ(seen, stop + 1);
      }
    }
  }
}

// On a crowded canvas the grip search learns once that nothing is selected and
// then reads no record at the next moves; whichever way a record is selected
// afterwards, its grip is found at the next move, and the grip of a record
// deselected is not.
TEST_F(Snap, TheGripSearchSeesEverySelectionOnACrowdedCanvas) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> x(340, 460), y(240, 360);
  for (int i = 0; i < 30000; ++i) AddPoint(x(rng), y(rng), false);
  TCadPoint& target = AddPoint(401, 299, false);
  const std::uint32_t slot = D().PointCount();
  for (int i = 0; i < 30000; ++i) AddPoint(x(rng), y(rng), false);
  Redraw();
  const auto gripAt = [&]() -> std::optional<Grip> {
    MouseAtPixel(400, 300);
    PointerContext c = session.Pointer(true);
    return PickGrip(c, "all", 0);
  };
  struct Route {
    const char* name;
    std::function<void()> select;
  };
  Drawing& d = D();
  const Route routes[] = {
      {"display access", [&] { d.CadPoints.Display(slot).Selected = 1; }},
      {"indexing", [&] { d.CadPoints[slot].Selected = 1; }},
      {"a walk over the store", [&] { d.CadPoints.ForEachDisplay([&](TCadPoint& p) { p.Selected = &p == &target; }); }},
      {"the selection window",
       [&] { SelectInWindow(d, "points", 400.5, 298.5, 401.5, 299.5, nullptr, DrawContext{}); }},
      {"a rollback to a mark taken while it was selected",
       [&] {
         d.CadPoints.Display(slot).Selected = 1;
         const DrawingMark mark = d.Mark();
         d.DeselectAll();
         ASSERT_FALSE(gripAt().has_value());
         d.RollBack(mark);
       }},
      {"a new selected record",
       [&] {
         TCadPoint& p = AddPoint(401, 301, true);
         p.CanvasX = 401, p.CanvasY = 299;  // as drawing it would
       }},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    d.DeselectAll();
    EXPECT_FALSE(gripAt().has_value());
    EXPECT_FALSE(gripAt().has_value());
    route.select();
    const std::optional<Grip> grip = gripAt();
    ASSERT_TRUE(grip.has_value());
    EXPECT_NEAR(grip->X, 401, 1);
    EXPECT_NEAR(grip->Y, 300, 1.5);
  }
  d.CadPoints.Display(slot).Selected = 0;
  d.CadPoints.Display(d.PointCount()).Selected = 0;
  EXPECT_FALSE(gripAt().has_value());
}

// ---------------------------------------------------------------- the snap mark

class SnapMark : public Snap {
 protected:
  static constexpr Color kMark = 0x123456;  // no other feedback uses it
  void SetUp() override {
    Snap::SetUp();
    session.settings.SnapColor = kMark;
    session.settings.SnapSize = 6;
  }
  // The calls of the shown feedback drawn in the mark's colour.
  std::vector<test::Call> MarkCalls() {
    test::RecordingCanvas shown;
    session.feedback.Replay(shown);
    std::vector<test::Call> marks;
    for (const test::Call& c : shown.Calls())
      if (c.PenState.PenColor == kMark && c.Kind != test::CallKind::SetClip && c.Kind != test::CallKind::ClearClip)
        marks.push_back(c);
    return marks;
  }
};

TEST_F(SnapMark, TheShapeTellsTheKindAtTheSnappedPoint) {
  using test::CallKind;
  struct Case {
    const char* name;
    std::string modes;
    std::function<void(Session&)> build;
    std::int32_t mouseX, mouseY;
    std::vector<CallKind> shape;
    std::int32_t centreX, centreY;  // the snapped pixel
  };
  auto line = [](double x1, double y1, double x2, double y2) {
    return [=](Session& s) {
      TCadLine l = s.drawing.NewLine();
      l.X1 = x1, l.Y1 = y1, l.X2 = x2, l.Y2 = y2;
      s.drawing.AddLine(l);
    };
  };
  const std::vector<Case> cases = {
      {"point",
       "PEMIC",
       [](Session& s) {
         TCadPoint p = s.drawing.NewPoint();
         p.X = 100, p.Y = 100;
         s.drawing.AddPoint(p);
       },
       104,
       503,
       {CallKind::Rectangle},
       100,
       500},
      {"line end", "PEMIC", line(200, 100, 300, 100), 203, 497, {CallKind::Rectangle}, 200, 500},
      {"midpoint", "PEMIC", line(200, 200, 300, 200), 255, 396, {CallKind::Polygon}, 250, 400},
      // The press takes the crossing; the mark shows it, not the cursor.
      {"intersection",
       "PEMIC",
       [=](Session& s) {
         line(370, 270, 430, 330)(s);
         line(370, 330, 430, 270)(s);
       },
       404,
       303,
       {CallKind::Line, CallKind::Line},
       400,
       300},
      {"centre",
       "PEMIC",
       [](Session& s) {
         TCadCircle c = s.drawing.NewCircle();
         c.X = 500, c.Y = 100, c.Radius = 50;
         s.drawing.AddCircle(c);
       },
       502,
       498,
       {CallKind::Ellipse},
       500,
       500},
      {"nothing near", "PEMIC", line(200, 100, 300, 100), 600, 300, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The entities of the cases before are gone.
    Drawing& d = session.drawing;
    for (std::uint32_t s = 1; s <= d.PointCount(); ++s) d.CadPoints[s].Deleted = 1;
    for (std::uint32_t s = 1; s <= d.LineCount(); ++s) d.CadLines[s].Deleted = 1;
    for (std::uint32_t s = 1; s <= d.CircleCount(); ++s) d.CadCircles[s].Deleted = 1;
    session.feedback.Clear();
    Modes(c.modes);
    c.build(session);
    Redraw();
    session.StartCommand("point");
    MovePixel(c.mouseX, c.mouseY);
    const std::vector<test::Call> marks = MarkCalls();
    std::vector<CallKind> shape;
    for (const test::Call& m : marks) shape.push_back(m.Kind);
    EXPECT_EQ(shape, c.shape);
    if (marks.empty()) continue;
    // Hollow, two pixels wide, and centred on the snapped pixel, SnapSize out.
    for (const test::Call& m : marks) {
      EXPECT_EQ(m.PenState.Width, 2);
      if (m.Kind != CallKind::Line) {
        EXPECT_EQ(m.BrushState.Filling, FillClear);
      }
    }
    if (c.shape.front() == CallKind::Line) {
      // The cross: two diagonals through the centre, each from a corner SnapSize
      // out to one pixel past the opposite corner.
      const auto past = [](std::int32_t from) { return -from + (from > 0 ? -1 : 1); };
      for (const test::Call& m : marks) {
        const std::int32_t dx = m.A[0] - c.centreX, dy = m.A[1] - c.centreY;
        EXPECT_EQ(std::abs(dx), 6);
        EXPECT_EQ(std::abs(dy), 6);
        EXPECT_EQ(m.A[2] - c.centreX, past(dx));
        EXPECT_EQ(m.A[3] - c.centreY, past(dy));
      }
      EXPECT_NE(marks[0].A[1] - c.centreY, marks[1].A[1] - c.centreY) << "the two diagonals differ";
      continue;
    }
    std::int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const test::Call& m : marks) {
      if (m.Kind == CallKind::Polygon) {
        for (const CanvasPoint& p : m.Points) {
          left = std::min(left, p.X), right = std::max(right, p.X);
          top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
        }
      } else {
        left = std::min({left, m.A[0], m.A[2]}), right = std::max({right, m.A[0], m.A[2]});
        top = std::min({top, m.A[1], m.A[3]}), bottom = std::max({bottom, m.A[1], m.A[3]});
      }
    }
    EXPECT_EQ(left, c.centreX - 6);
    EXPECT_EQ(top, c.centreY - 6);
    // Rectangles, ellipses and lines end one pixel past their last one.
    const std::int32_t past = c.shape.front() == CallKind::Polygon ? 0 : 1;
    EXPECT_EQ(right, c.centreX + 6 + past);
    EXPECT_EQ(bottom, c.centreY + 6 + past);
  }
}

TEST_F(SnapMark, GoesWithTheNextMoveAndNeverReachesTheBitmap) {
  Modes("PEMIC");
  TCadPoint p = session.drawing.NewPoint();
  p.X = 100, p.Y = 100;
  session.drawing.AddPoint(p);
  TCadCircle ci = session.drawing.NewCircle();
  ci.X = 300, ci.Y = 300, ci.Radius = 40;
  session.drawing.AddCircle(ci);
  Redraw();
  // "point" draws no feedback of its own: the mark alone must come and go.
  session.StartCommand("point");
  MovePixel(102, 502);
  ASSERT_EQ(MarkCalls().size(), 1u);
  MovePixel(103, 501);
  EXPECT_EQ(MarkCalls().size(), 1u) << "one mark, not one per move";
  MovePixel(302, 298);
  ASSERT_EQ(MarkCalls().size(), 1u);
  EXPECT_EQ(MarkCalls()[0].Kind, test::CallKind::Ellipse);
  MovePixel(600, 100);
  EXPECT_TRUE(MarkCalls().empty());
  // A line's rubber band stays while the mark follows the snap.
  session.StartCommand("line");
  MoveTo(500, 500);
  Click();
  MovePixel(101, 499);
  EXPECT_EQ(MarkCalls().size(), 1u);
  test::RecordingCanvas shown;
  session.feedback.Replay(shown);
  EXPECT_GE(shown.Count(test::CallKind::Line), 1u);
  // With snap off no mark is drawn, and the drawing bitmap never had one.
  session.settings.SnapEnabled = "no";
  MovePixel(102, 502);
  EXPECT_TRUE(MarkCalls().empty());
  for (const test::Call& c : canvas.Calls()) EXPECT_NE(c.PenState.PenColor, kMark);
  // A white mark on a white background turns black, as white entities do.
  session.settings.SnapEnabled = "yes";
  session.settings.BackgroundColor = kWhite;
  session.settings.SnapColor = kWhite;
  session.StartCommand("point");
  MovePixel(102, 502);
  test::RecordingCanvas onWhite;
  session.feedback.Replay(onWhite);
  const auto squares = onWhite.Of(test::CallKind::Rectangle);
  ASSERT_EQ(squares.size(), 1u);
  EXPECT_EQ(squares[0].PenState.PenColor, kBlack);
}

}  // namespace
}  // namespace tavorin
