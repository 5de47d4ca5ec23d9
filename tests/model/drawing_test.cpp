#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>

#include "engine/model/canvas_mapping.h"
#include "engine/model/cores.h"
#include "engine/model/drawing.h"

namespace tavorin {
namespace {

TEST(Drawing, ResetProjectGivesDefaultsAndEmptyStores) {
  Drawing d;
  d.AddFirstLayer();
  d.AddPoint(d.NewPoint());
  d.CadPlan.ViewScale = 7;
  d.LastDeleteGeneration = 3;
  d.SelectionFilter = "line";
  d.ClearDrawing();
  EXPECT_EQ(d.PointCount(), 0u);
  EXPECT_EQ(d.LayerCount(), 0u);
  EXPECT_EQ(d.CadPlan.Version, "0.3");
  EXPECT_EQ(d.CadPlan.ViewScale, 1.0);
  EXPECT_EQ(d.CadPlan.AngleUnit, "grade");
  EXPECT_EQ(d.CadPlan.CoordinatePrecision, 3);
  EXPECT_EQ(d.CadPlan.AnglePrecision, 4);
  EXPECT_FALSE(d.CadPlan.ProjectDate.empty());
  EXPECT_EQ(d.LastDeleteGeneration, 0);
  EXPECT_EQ(d.SelectionFilter, "all");
  // First layer gets id 1, first entity of each kind id 1 in slot 1.
  EXPECT_EQ(d.AddFirstLayer(), 1u);
  EXPECT_EQ(d.CadLayers[1].Id, 1);
  EXPECT_EQ(d.CadLayers[1].Name, "layer 0");
  EXPECT_EQ(d.CadLayers[1].Description, "default layer");
  EXPECT_EQ(d.AddPoint(d.NewPoint()), 1u);
  EXPECT_EQ(d.CadPoints[1].Id, 1u);
  EXPECT_EQ(d.AddLine(d.NewLine()), 1u);
}

TEST(Drawing, DefaultConstructorsTakeCurrentLayerAndBackground) {
  Drawing d;
  d.AddFirstLayer();
  d.AddLayer("walls", "");
  d.CurrentLayer = 2;
  d.DefaultFillColor = 0xC0C0C0;
  EXPECT_EQ(d.NewPoint().LayerId, 2);
  EXPECT_EQ(d.NewPolygon().FillColor, 0xC0C0C0);
  EXPECT_EQ(d.NewCircle().FillColor, 0xC0C0C0);
  EXPECT_EQ(d.NewText().FillColor, 0xC0C0C0);
  const TCadLine l = d.NewLine();
  EXPECT_EQ(l.X2, 0.001);
  EXPECT_EQ(l.Stage, 2);
  EXPECT_EQ(d.NewText().FontName, "Arial");
  EXPECT_EQ(d.NewCircle().Radius, 0.001);
}

TEST(Drawing, TestsFollowStageAndVertexRules) {
  TCadLine line;
  line.Stage = 1;
  line.Deleted = line.Visible = line.Selected = line.Printable = 1;
  EXPECT_FALSE(IsDeleted(line));
  EXPECT_FALSE(IsVisible(line));
  EXPECT_FALSE(IsSelected(line));
  EXPECT_FALSE(IsPrintable(line));
  line.Stage = 2;
  EXPECT_TRUE(IsDeleted(line));

  TCadPolygon poly;
  poly.AddVertex(1, 2, 3);
  poly.Deleted = 1;
  EXPECT_FALSE(IsDeleted(poly));
  EXPECT_FALSE(IsVisible(poly));
  Select(poly);
  EXPECT_EQ(poly.Selected, 0);
  EXPECT_FALSE(poly.RemoveLastVertex());
  EXPECT_EQ(poly.VertexCount, 1u);
}

TEST(Drawing, PolygonVertexOperations) {
  TCadPolygon p;
  EXPECT_EQ(p.LastX(), 0);
  EXPECT_EQ(p.CenterX(), 0);
  p.AddVertex(0, 0, 1);
  p.AddVertex(10, 4, 2);
  p.AddVertex(6, -2, 3);
  EXPECT_EQ(p.SecondLastX(), 10);
  EXPECT_EQ(p.LastZ(), 3);
  EXPECT_EQ(p.MinY(), -2);
  EXPECT_EQ(p.CenterX(), 5);
  EXPECT_EQ(p.CenterY(), 1);
  EXPECT_TRUE(p.RemoveLastVertex());
  EXPECT_EQ(p.VertexCount, 2u);
  EXPECT_EQ(p.VertexX.size(), 3u);  // the arrays keep their length
  p.AddVertex(7, 7, 7);
  EXPECT_EQ(p.LastX(), 7);
  p.MoveBy(1, 1, 1);
  EXPECT_EQ(p.FirstX(), 1);
  EXPECT_EQ(p.LastZ(), 8);
}

TEST(Drawing, StoreRefusesPastCapacity) {
  Drawing d;
  d.AddFirstLayer();
  d.CadPoints.SetCapacity(2);
  EXPECT_EQ(d.AddPoint(d.NewPoint()), 1u);
  EXPECT_EQ(d.AddPoint(d.NewPoint()), 2u);
  EXPECT_EQ(d.AddPoint(d.NewPoint()), 0u);
  EXPECT_EQ(d.PointCount(), 2u);
  d.CadLayers.SetCapacity(1);
  EXPECT_EQ(d.AddLayer("another", ""), 0u);
}

TEST(Drawing, StoreKeepsRecordsInPlaceWhileGrowing) {
  Drawing d;
  d.AddFirstLayer();
  d.AddPoint(d.NewPoint());
  const TCadPoint* first = &d.CadPoints[1];
  // Long names live on the heap: clearing must release them (the sanitizer run checks).
  for (int i = 0; i < 40000; ++i) {
    TCadPoint p = d.NewPoint();
    p.Name = "a point name longer than any short-string buffer " + std::to_string(i + 2);
    d.AddPoint(std::move(p));
  }
  EXPECT_EQ(first, &d.CadPoints[1]);
  // Every slot, so both sides of every segment boundary are read by index.
  std::uint32_t wrong = 0;
  for (std::uint32_t slot = 2; slot <= 40001u; ++slot) {
    const TCadPoint& p = d.CadPoints[slot];
    if (p.Id != slot || p.Name != "a point name longer than any short-string buffer " + std::to_string(slot)) ++wrong;
  }
  EXPECT_EQ(wrong, 0u);
  std::uint32_t expected = 1;
  bool inOrder = true;
  d.CadPoints.ForEach([&](const TCadPoint& p) { inOrder = inOrder && p.Id == expected++; });
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(expected, 40002u);
  d.CadPoints.Clear();
  EXPECT_EQ(d.CadPoints.Count(), 0u);
  EXPECT_EQ(d.AddPoint(d.NewPoint()), 1u);
}

TEST(Drawing, LayerLookupsAreCaseSensitiveAndIdsStayUnique) {
  Drawing d;
  d.AddFirstLayer();
  TCadLayer read;
  read.Id = 7;
  read.Name = "Layer 0";
  d.AddLayerKeepingId(read);
  EXPECT_EQ(d.LayerSlotOfName("layer 0"), 1u);
  EXPECT_EQ(d.LayerSlotOfName("Layer 0"), 2u);
  EXPECT_EQ(d.LayerSlotOfName(""), 1u);  // the current layer's name
  EXPECT_EQ(d.LayerNameCount("LAYER 0"), 0u);
  // A new layer takes an id above every id in use, not LayerCount + 1.
  const std::uint32_t slot = d.AddLayer("new", "");
  EXPECT_EQ(d.CadLayers[slot].Id, 8);
  d.CadLayers[2].Deleted = 1;
  EXPECT_FALSE(d.LayerNameExists("Layer 0"));
  EXPECT_EQ(d.LayerSlotOfName("Layer 0"), 2u);  // deleted layers included
  EXPECT_EQ(d.ActiveLayerCount(), 2u);
  TCadPoint p = d.NewPoint();
  p.LayerId = 8;
  d.AddPoint(p);
  EXPECT_EQ(d.LayerNameOf(d.CadPoints[1]), "new");
  EXPECT_EQ(d.LayerNameOf(99), "");
  EXPECT_EQ(d.EntitiesOnLayer(slot), 1u);
  EXPECT_EQ(d.EntitiesOnLayer(2), 0u);
}

TEST(Drawing, BookmarkLookups) {
  Drawing d;
  d.AddBookmark("north", 2, 3, 4, 5);
  d.AddBookmark("south", 1, 0, 0, 0);
  d.CadBookmarks[1].Deleted = 1;
  EXPECT_EQ(d.BookmarkIdOfName("north"), 0);
  EXPECT_EQ(d.BookmarkIdOfName("south"), 2);
  EXPECT_TRUE(d.BookmarkExists("south"));
}

TEST(Drawing, DeleteGenerationsAndRestore) {
  Drawing d;
  d.AddFirstLayer();
  for (int i = 0; i < 3; ++i) d.AddPoint(d.NewPoint());
  // Nothing selected: no new generation.
  EXPECT_EQ(d.DeleteSelection(), 0u);
  EXPECT_EQ(d.LastDeleteGeneration, 0);
  EXPECT_EQ(d.RestoreDeleted(), 0u);
  EXPECT_EQ(d.LastDeleteGeneration, 0);

  Select(d.CadPoints[1]);
  EXPECT_EQ(d.DeleteSelection(), 1u);
  Select(d.CadPoints[2]);
  Select(d.CadPoints[3]);
  d.CadPoints[3].Visible = 0;  // hidden entities are not "selected"
  EXPECT_EQ(d.CountSelected().Points, 1u);
  EXPECT_EQ(d.DeleteSelection(), 1u);
  EXPECT_EQ(d.LastDeleteGeneration, 2);
  EXPECT_EQ(d.CountNotDeleted().Points, 1u);

  d.CadLayers[1].Deleted = 1;
  EXPECT_EQ(d.RestoreDeleted(), 1u);  // the newest generation only
  EXPECT_FALSE(IsDeleted(d.CadPoints[2]));
  EXPECT_TRUE(IsDeleted(d.CadPoints[1]));
  EXPECT_EQ(d.CadLayers[1].Deleted, 0);  // its layer came back too
  EXPECT_EQ(d.RestoreDeleted(), 1u);
  EXPECT_EQ(d.LastDeleteGeneration, 0);
  EXPECT_EQ(d.CountNotDeleted().Points, 3u);
}

TEST(Drawing, CountsAndFirstSelected) {
  Drawing d;
  d.AddFirstLayer();
  d.AddPoint(d.NewPoint());
  d.AddCircle(d.NewCircle());
  d.AddCircle(d.NewCircle());
  TCadPolygon inert = d.NewPolygon();
  inert.AddVertex(0, 0, 0);
  d.AddPolygon(inert);
  Select(d.CadCircles[2]);
  EXPECT_EQ(d.CountNotDeleted().Total(), 4u);
  EXPECT_EQ(d.CountSelected().Total(), 1u);
  EXPECT_EQ(d.FirstSelectedCircle(), 2u);
  EXPECT_EQ(d.FirstSelectedPoint(), 0u);
  d.DeselectAll();
  EXPECT_EQ(d.CountSelected().Total(), 0u);
}

TEST(Drawing, TextAngleAndFontStyles) {
  TCadText t;
  t.Angle = -90;
  EXPECT_EQ(t.NormalizedAngle(), 270);
  t.Angle = -450;
  EXPECT_EQ(t.NormalizedAngle(), 270);
  const FontStyleBits both = FontStyleBitsOf(FontUnderlineStrikeOut);
  EXPECT_TRUE(both.Underline && both.StrikeOut && !both.Bold && !both.Italic);
  EXPECT_TRUE(FontStyleBitsOf(FontBoldItalic).Italic);
}

TEST(Drawing, LineAndCircleOperations) {
  TCadLine l;
  l.Stage = 1;
  EXPECT_EQ(l.MidX(), 0);
  l.SetNextPoint(2, 4, 6);
  EXPECT_EQ(l.Stage, 2);
  l.SetNextPoint(4, 0, 2);
  EXPECT_EQ(l.MidX(), 3);
  EXPECT_EQ(l.MinY(), 0);
  EXPECT_EQ(l.MaxY(), 4);
  TCadCircle c;
  c.SetRadiusThrough(3, 4);
  EXPECT_DOUBLE_EQ(c.Radius, 5);
  EXPECT_DOUBLE_EQ(c.Area(), 25 * M_PI);
}

TEST(CanvasMapping, RoundsHalfToEvenAndFlipsY) {
  CanvasMapping m{1.0, 0.5, 0.0, 100};
  EXPECT_EQ(m.WorldToCanvasX(0), 0);  // 0.5 -> 0
  EXPECT_EQ(m.WorldToCanvasX(1), 2);  // 1.5 -> 2
  EXPECT_EQ(m.WorldToCanvasY(10), 90);
  EXPECT_DOUBLE_EQ(m.CanvasToWorldY(90), 10);
  EXPECT_EQ(CanvasMapping({1e9, 0, 0, 100}).WorldToCanvasX(1e9), 2147483520);  // clamped, not UB
  EXPECT_EQ(CanvasMapping({1e9, 0, 0, 700}).WorldToCanvasY(-1e9), 2147483520);
  EXPECT_EQ(CanvasMapping({1e9, 0, 0, 700}).WorldToCanvasY(1e9), 700 - 2147483520);
  TCadLine l;
  l.X1 = 0;
  l.Y1 = 0;
  l.X2 = 10;
  l.Y2 = 20;
  l.Z2 = 2.5;
  FillCanvasCache(l, CanvasMapping{2, 0, 0, 100});
  EXPECT_EQ(l.CanvasX2, 20);
  EXPECT_EQ(l.CanvasY2, 60);
  EXPECT_EQ(l.CanvasXM, 10);
  EXPECT_EQ(l.CanvasZ2, 2);
}

}  // namespace
}  // namespace tavorin

namespace tavorin {
namespace {

TEST(Store, TruncateToDestroysTheRecordsPastTheCountAndAdvancesTheVersion) {
  Store<TCadText> store(kEntityCapacity);
  for (int i = 1; i <= 10000; ++i) {  // past the first segments
    TCadText t;
    t.Text = "text " + std::to_string(i);
    store.Append(std::move(t));
  }
  const std::uint64_t version = store.Version();
  store.TruncateTo(5000);
  EXPECT_EQ(store.Count(), 5000u);
  EXPECT_GT(store.Version(), version);
  EXPECT_EQ(store[5000].Text, "text 5000");
  store.TruncateTo(6000);  // nothing to take away
  EXPECT_EQ(store.Count(), 5000u);
  // The freed slots fill again, released segments included.
  TCadText again;
  again.Text = "again";
  for (int i = 0; i < 5000; ++i) EXPECT_NE(store.Append(again), 0u);
  EXPECT_EQ(store[5001].Text, "again");
  EXPECT_EQ(store[10000].Text, "again");
  EXPECT_EQ(store[4999].Text, "text 4999");
  store.TruncateTo(0);
  EXPECT_EQ(store.Count(), 0u);
  EXPECT_EQ(store.Append(again), 1u);
}

// RoomAhead hands out the bytes of the records asked for, in whole pages of
// the segments that will hold them (huge pages in the segments of 4 MB and
// more): a caller going on from where it stopped covers each such page once
// and nothing past the records asked for, and the records appended later land
// in those very bytes.
TEST(Store, RoomAheadHandsOutThePagesOfTheNextRecordsAndNoMore) {
  constexpr std::uintptr_t kPage = 4096, kHugePage = 2 << 20;
  constexpr std::uint32_t kRecords = 70'000;  // 13 segments, the last two large
  Store<TCadPoint> store(kEntityCapacity);
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
  // Uneven steps across several segment ends (the fifth segment starts after 496 records).
  const std::uint32_t steps[] = {0, 7, 40, 300, 301, 1500, 4000, 9000, kRecords};
  for (std::size_t i = 1; i < std::size(steps); ++i) {
    store.RoomAhead(steps[i - 1], steps[i], [&](char* begin, char* end) {
      ranges.emplace_back(reinterpret_cast<std::uintptr_t>(begin), reinterpret_cast<std::uintptr_t>(end));
    });
  }
  EXPECT_EQ(store.Count(), 0u);  // room only: no record
  for (std::uint32_t i = 0; i < kRecords; ++i) ASSERT_EQ(store.Append(TCadPoint{}), i + 1);

  // The whole pages of each run of records that lie side by side: segment k
  // holds 16 << k records.
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> expected;
  std::uintptr_t runStart = reinterpret_cast<std::uintptr_t>(&store[1]);
  unsigned segment = 0, large = 0;
  for (std::uint32_t slot = 1; slot <= kRecords; ++slot) {
    const auto at = reinterpret_cast<std::uintptr_t>(&store[slot]);
    const bool last = slot == kRecords || reinterpret_cast<std::uintptr_t>(&store[slot + 1]) != at + sizeof(TCadPoint);
    if (!last) continue;
    const bool huge = (std::size_t{16} << segment) * sizeof(TCadPoint) >= 2 * kHugePage;
    const std::uintptr_t unit = huge ? kHugePage : kPage;
    if (huge) {
      EXPECT_EQ(runStart % kHugePage, 0u) << "segment " << segment;
    }
    large += huge;
    const std::uintptr_t first = (runStart + unit - 1) / unit * unit;
    const std::uintptr_t end = (at + sizeof(TCadPoint)) / unit * unit;
    if (first < end) expected.emplace_back(first, end);
    if (slot < kRecords) runStart = reinterpret_cast<std::uintptr_t>(&store[slot + 1]);
    ++segment;
  }
  EXPECT_EQ(segment, 13u);
  EXPECT_EQ(large, 2u);

  // What was handed out, ranges that follow on each other joined.
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> joined;
  for (const auto& r : ranges) {
    EXPECT_EQ(r.first % kPage, 0u);
    EXPECT_LT(r.first, r.second);
    if (!joined.empty()) {
      EXPECT_GE(r.first, joined.back().second) << "a page handed out twice";
    }
    if (!joined.empty() && joined.back().second == r.first) joined.back().second = r.second;
    else joined.push_back(r);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(joined, expected);
}

// Room taken ahead for records that never came goes with TruncateTo(Count()),
// and the store appends as before.
TEST(Store, RoomAheadForRecordsThatNeverCameIsReleased) {
  Store<TCadText> store(kEntityCapacity);
  TCadText t;
  t.Text = "a text longer than the buffer of a short string";
  for (int i = 0; i < 100; ++i) store.Append(t);
  std::size_t handed = 0;
  store.RoomAhead(100, 50'000, [&](char* begin, char* end) { handed += static_cast<std::size_t>(end - begin); });
  EXPECT_GT(handed, 0u);
  const std::uint64_t version = store.Version();
  store.TruncateTo(store.Count());      // a segment released but still in use shows in the sanitizer run
  EXPECT_EQ(store.Version(), version);  // no record changed
  EXPECT_EQ(store.Count(), 100u);
  for (int i = 0; i < 40'000; ++i) ASSERT_NE(store.Append(t), 0u);
  EXPECT_EQ(store[40'100].Text, t.Text);
  EXPECT_EQ(store[1].Text, t.Text);
  // Nothing past the capacity.
  store.SetCapacity(40'200);
  handed = 0;
  store.RoomAhead(40'100, 1'000'000, [&](char* begin, char* end) { handed += static_cast<std::size_t>(end - begin); });
  EXPECT_LE(handed, 100 * sizeof(TCadText));
}

// What a rolled-back drawing must give back, compared as a whole.
struct DrawingState {
  EntityCounts slots;
  std::uint32_t layers = 0, bookmarks = 0;
  std::vector<std::string> layerNames;
  std::vector<int> selected;  // every entity's Selected flag, kind after kind
  std::string projectName;
  std::uint32_t currentLayer = 0;
  std::int32_t lastDeleteGeneration = 0;
  bool modified = false;
  bool operator==(const DrawingState&) const = default;
};

DrawingState StateOf(const Drawing& d) {
  DrawingState s;
  s.slots = EntityCounts{d.PointCount(), d.LineCount(), d.PolygonCount(), d.CircleCount(), d.TextCount()};
  s.layers = d.LayerCount();
  s.bookmarks = d.BookmarkCount();
  for (std::uint32_t i = 1; i <= d.LayerCount(); ++i) s.layerNames.push_back(d.CadLayers[i].Name);
  d.ForEachEntityKind(
      [&](const auto& store) { store.ForEach([&](const auto& e) { s.selected.push_back(e.Selected); }); });
  s.projectName = d.CadPlan.ProjectName;
  s.currentLayer = d.CurrentLayer;
  s.lastDeleteGeneration = d.LastDeleteGeneration;
  s.modified = d.DrawingModified;
  return s;
}

TEST(Drawing, RollBackTakesBackAppendsAndGivesTheSelectionBack) {
  Drawing d;
  d.AddFirstLayer();
  d.CurrentLayer = d.AddLayer("walls", "");
  for (int i = 0; i < 4; ++i) d.AddPoint(d.NewPoint());
  d.CadPoints[2].Selected = 1;
  d.CadPoints[4].Visible = 0;  // hidden, yet its flag is given back as it was
  d.CadPoints[4].Selected = 1;
  TCadLine line = d.NewLine();
  line.Stage = 2;
  line.Selected = 1;
  d.AddLine(line);
  d.AddText(d.NewText());
  d.LastDeleteGeneration = 2;
  d.CadPlan.ProjectName = "survey";
  const DrawingState before = StateOf(d);

  const DrawingMark mark = d.Mark();
  // What an import does: deselect everything, append records and layers, change the drawing-wide fields.
  d.DeselectAll();
  for (int i = 0; i < 9000; ++i) d.AddPoint(d.NewPoint());
  d.AddLine(line);
  d.AddPolygon(d.NewPolygon());
  d.AddCircle(d.NewCircle());
  d.AddText(d.NewText());
  d.AddLayer("imported", "");
  d.AddBookmark("view", 1, 0, 0, 0);
  d.CurrentLayer = 1;
  d.LastDeleteGeneration = 7;
  d.DrawingModified = true;
  d.CadPlan.ProjectName = "changed";
  const std::uint64_t pointsVersion = d.CadPoints.Version();
  d.RollBack(mark);

  EXPECT_EQ(StateOf(d), before);
  EXPECT_GT(d.CadPoints.Version(), pointsVersion);
  // The drawing goes on as if the appends had never been: the next slots and layer id follow the old ones.
  EXPECT_EQ(d.AddPoint(d.NewPoint()), 5u);
  EXPECT_EQ(d.CadPoints[5].Id, 5u);
  const std::uint32_t layer = d.AddLayer("next", "");
  EXPECT_EQ(layer, 3u);
  EXPECT_EQ(d.CadLayers[layer].Id, 3);
  EXPECT_EQ(d.LayerSlotOfName("imported"), 0u);
}

// A process held to a few cores (taskset, a container's share) counts only
// those, so that its threads never outnumber them.
TEST(UsableCores, CountsTheCoresOfTheAffinityNotOfTheMachine) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(UsableCores(), static_cast<unsigned>(CPU_COUNT(&all)));
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
    if (CPU_ISSET(cpu, &all)) cpus.push_back(cpu);
  // On a thread of its own, so that the test's own thread keeps every core.
  for (std::size_t held = 1; held <= cpus.size(); ++held) {
    unsigned seen = 0;
    std::thread([&] {
      cpu_set_t few;
      CPU_ZERO(&few);
      for (std::size_t k = 0; k < held; ++k) CPU_SET(cpus[k], &few);
      if (::sched_setaffinity(0, sizeof few, &few) == 0) seen = UsableCores();
    }).join();
    EXPECT_EQ(seen, held);
  }
}

}  // namespace
}  // namespace tavorin
