/*
 * Keeps the records of one open drawing in append-only slots numbered from 1, with 0 meaning
 * "none" or "full". Entities refer to their layer by id, whereas CurrentLayer is a slot, so the
 * look-ups here translate between the two. Deleting only sets a flag and stamps a generation
 * number, which lets RestoreDeleted step back through deletions one at a time. Mark and RollBack
 * undo a run of appends by cutting the stores back to remembered counts. After ResetProject there
 * is no layer, so EnsureLayer or AddFirstLayer has to run before new entities get a real layer id.
 */
#include "engine/model/drawing.h"

#include <algorithm>
#include <limits>
#include <vector>
#include <ctime>

namespace tavorin {

std::string CurrentDateTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct instead of the shared static one that localtime
  // returns, so concurrent calls do not overwrite each other.
  localtime_r(&now, &local);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%d/%m/%Y %H:%M:%S", &local);
  return buffer;
}

Drawing::Drawing() { ResetProject(); }

// Converts the current slot to the id that entities store. The two can differ once layers with
// their own ids were added through AddLayerKeepingId.
std::int32_t Drawing::CurrentLayerId() const {
  return CadLayers.Exists(CurrentLayer) ? CadLayers[CurrentLayer].Id : 0;
}

TCadPoint Drawing::NewPoint() const {
  TCadPoint p;
  p.LayerId = CurrentLayerId();
  return p;
}
TCadLine Drawing::NewLine() const {
  TCadLine l;
  l.LayerId = CurrentLayerId();
  return l;
}
TCadPolygon Drawing::NewPolygon() const {
  TCadPolygon p;
  p.LayerId = CurrentLayerId();
  p.FillColor = DefaultFillColor;
  return p;
}
TCadCircle Drawing::NewCircle() const {
  TCadCircle c;
  c.LayerId = CurrentLayerId();
  c.FillColor = DefaultFillColor;
  return c;
}
TCadText Drawing::NewText() const {
  TCadText t;
  t.LayerId = CurrentLayerId();
  t.FillColor = DefaultFillColor;
  return t;
}

namespace {
// Shared by the five entity Add methods. The caller's Id, Hover and DeleteGeneration are
// overwritten, so a copy of an existing record can be passed in; with generation 0 it can't be
// brought back by a RestoreDeleted meant for the original. Deleted, Visible and Selected stay as
// given.
template <class T>
std::uint32_t AppendCounting(Store<T>& store, T record) {
  if (store.Full()) return 0;
  // Must be read before Append, since the record takes the slot it is about to occupy as its id.
  record.Id = store.NextSlot();
  record.Hover = 0;
  record.DeleteGeneration = 0;
  return store.Append(std::move(record));
}
}  // namespace

std::uint32_t Drawing::AddPoint(TCadPoint p) { return AppendCounting(CadPoints, std::move(p)); }
std::uint32_t Drawing::AddLine(TCadLine l) { return AppendCounting(CadLines, std::move(l)); }
std::uint32_t Drawing::AddPolygon(TCadPolygon p) { return AppendCounting(CadPolygons, std::move(p)); }
std::uint32_t Drawing::AddCircle(TCadCircle c) { return AppendCounting(CadCircles, std::move(c)); }
std::uint32_t Drawing::AddText(TCadText t) { return AppendCounting(CadTexts, std::move(t)); }

std::uint32_t Drawing::AddLayer(std::string name, std::string description, std::uint8_t useZ,
                                std::uint8_t deleted, std::uint8_t visible, std::uint8_t selected,
                                std::uint8_t printable) {
  if (CadLayers.Full()) return 0;
  // Above every id in use, in 64 bits so a file's largest id cannot overflow;
  // when the ids reach the top of the range, the smallest positive id no layer uses.
  std::int64_t above = std::int64_t{LayerCount()} + 1;
  // Starts from the layer count plus one, so the first layer gets 1 and an id is never 0, the
  // value CurrentLayerId returns for "no layer". With two layers of ids 1 and 7, above goes from 3
  // to 8.
  for (std::uint32_t s = 1; s <= LayerCount(); ++s) above = std::max(above, std::int64_t{CadLayers[s].Id} + 1);
  std::int32_t id = 0;
  if (above <= std::numeric_limits<std::int32_t>::max()) {
    id = static_cast<std::int32_t>(above);
  } else {
    std::vector<std::int32_t> used;
    for (std::uint32_t s = 1; s <= LayerCount(); ++s)
      if (CadLayers[s].Id > 0) used.push_back(CadLayers[s].Id);
    // The search for a gap relies on ascending order. For ids 1, 2 and 2147483647, id moves from 1
    // to 2 to 3 and the loop stops at the large one, giving 3. Duplicates are harmless because a
    // value below id changes nothing.
    std::sort(used.begin(), used.end());
    id = 1;
    for (std::int32_t u : used) {
      if (u > id) break;
      if (u == id) ++id;
    }
  }
  TCadLayer layer;
  layer.Id = id;
  layer.Name = std::move(name);
  layer.Description = std::move(description);
  layer.UseZ = useZ;
  layer.Deleted = deleted;
  layer.Visible = visible;
  layer.Selected = selected;
  layer.Printable = printable;
  return CadLayers.Append(std::move(layer));
}

// The id is taken without a uniqueness check; if two layers share one, LayerSlotOfId finds the
// lower slot.
std::uint32_t Drawing::AddLayerKeepingId(TCadLayer layer) { return CadLayers.Append(std::move(layer)); }

std::uint32_t Drawing::AddBookmark(std::string name, double viewScale, double viewOriginX, double viewOriginY,
                                   double viewReserved) {
  if (CadBookmarks.Full()) return 0;
  TCadBookmark b;
  // Bookmarks are numbered like entities, by the slot they are about to fill, so the first one has
  // id 1 and BookmarkIdOfName can use 0 for "not found".
  b.Id = static_cast<std::int32_t>(BookmarkCount()) + 1;
  b.Name = std::move(name);
  b.ViewScale = viewScale;
  b.ViewOriginX = viewOriginX;
  b.ViewOriginY = viewOriginY;
  b.ViewReserved = viewReserved;
  return CadBookmarks.Append(std::move(b));
}

std::uint32_t Drawing::AddFirstLayer() {
  std::uint32_t slot = AddLayer("layer 0", "default layer");
  if (slot) CurrentLayer = slot;
  return slot;
}

// A valid, undeleted current layer is kept; otherwise the first undeleted layer becomes current. A
// drawing whose layers are all deleted gets a new "layer 0" as well, not only an empty one.
void Drawing::EnsureLayer() {
  for (std::uint32_t s = 1; s <= LayerCount(); ++s) {
    if (!IsDeleted(CadLayers[s])) {
      if (!CadLayers.Exists(CurrentLayer) || IsDeleted(CadLayers[CurrentLayer])) CurrentLayer = s;
      return;
    }
  }
  AddFirstLayer();
}

// DrawingModified and DefaultFillColor are not touched, so a caller that wants them changed must
// set them itself.
void Drawing::ResetProject() {
  CadPlan = TCadPlan{};
  CadPlan.ProjectDate = CurrentDateTimeText();
  // The stores are emptied by ClearDrawing; a reset on its own keeps no records either.
  CadPoints.Clear();
  CadLines.Clear();
  CadPolygons.Clear();
  CadCircles.Clear();
  CadTexts.Clear();
  CadLayers.Clear();
  CadBookmarks.Clear();
  // Slots start at 1, so 0 matches no layer and CurrentLayerId gives 0 until a layer is added.
  CurrentLayer = 0;
  SelectionFilter = "all";
  LastDeleteGeneration = 0;
}

void Drawing::ClearDrawing() { ResetProject(); }

bool Drawing::LayerNameExists(std::string_view name) const {
  for (std::uint32_t s = 1; s <= LayerCount(); ++s)
    if (!IsDeleted(CadLayers[s]) && CadLayers[s].Name == name) return true;
  return false;
}

// Deleted layers match here but not in LayerNameExists, so a name can be reported as free while
// this still returns a slot for it.
std::uint32_t Drawing::LayerSlotOfName(std::string_view name) const {
  std::string wanted(name);
  if (wanted.empty()) {
    if (!CadLayers.Exists(CurrentLayer)) return 0;
    wanted = CadLayers[CurrentLayer].Name;
  }
  for (std::uint32_t s = 1; s <= LayerCount(); ++s)
    if (CadLayers[s].Name == wanted) return s;
  return 0;
}

std::uint32_t Drawing::LayerNameCount(std::string_view name) const {
  std::uint32_t n = 0;
  for (std::uint32_t s = 1; s <= LayerCount(); ++s)
    if (!IsDeleted(CadLayers[s]) && CadLayers[s].Name == name) ++n;
  return n;
}

std::uint32_t Drawing::ActiveLayerCount() const {
  std::uint32_t n = 0;
  for (std::uint32_t s = 1; s <= LayerCount(); ++s)
    if (!IsDeleted(CadLayers[s])) ++n;
  return n;
}

// Takes a slot but compares ids, as entities carry the layer's id. A line that is not complete
// never passes IsDeleted, so it counts here whatever its Deleted flag says.
std::uint32_t Drawing::EntitiesOnLayer(std::uint32_t layerSlot) const {
  if (!CadLayers.Exists(layerSlot) || IsDeleted(CadLayers[layerSlot])) return 0;
  const std::int32_t id = CadLayers[layerSlot].Id;
  std::uint32_t n = 0;
  ForEachEntityKind([&](const auto& store) {
    store.ForEach([&](const auto& e) {
      if (!IsDeleted(e) && e.LayerId == id) ++n;
    });
  });
  return n;
}

std::uint32_t Drawing::LayerSlotOfId(std::int32_t id) const {
  for (std::uint32_t s = 1; s <= LayerCount(); ++s)
    if (CadLayers[s].Id == id) return s;
  return 0;
}

std::string Drawing::LayerNameOf(std::int32_t layerId) const {
  std::uint32_t slot = LayerSlotOfId(layerId);
  return slot ? CadLayers[slot].Name : std::string();
}

std::int32_t Drawing::BookmarkIdOfName(std::string_view name) const {
  for (std::uint32_t s = 1; s <= BookmarkCount(); ++s) {
    const TCadBookmark& b = CadBookmarks[s];
    // Tests the flag directly because IsDeleted needs an IsActive overload, and drawing.h has none
    // for bookmarks.
    if (b.Deleted == 0 && b.Name == name) return b.Id;
  }
  return 0;
}

namespace {
template <class T>
std::uint32_t CountIf(const Store<T>& store, bool (*pred)(const T&)) {
  std::uint32_t n = 0;
  for (std::uint32_t s = 1; s <= store.Count(); ++s)
    if (pred(store[s])) ++n;
  return n;
}
template <class T> bool NotDeleted(const T& e) { return !IsDeleted(e); }
template <class T> bool SelectedNow(const T& e) { return CountsAsSelected(e); }
template <class T>
std::uint32_t FirstSelectedIn(const Store<T>& store) {
  for (std::uint32_t s = 1; s <= store.Count(); ++s)
    if (CountsAsSelected(store[s])) return s;
  return 0;
}
}  // namespace

EntityCounts Drawing::SlotCounts() const {
  return EntityCounts{PointCount(), LineCount(), PolygonCount(), CircleCount(), TextCount()};
}

EntityCounts Drawing::CountNotDeleted() const {
  return EntityCounts{CountIf(CadPoints, &NotDeleted<TCadPoint>), CountIf(CadLines, &NotDeleted<TCadLine>),
                      CountIf(CadPolygons, &NotDeleted<TCadPolygon>), CountIf(CadCircles, &NotDeleted<TCadCircle>),
                      CountIf(CadTexts, &NotDeleted<TCadText>)};
}

EntityCounts Drawing::CountSelected() const {
  return EntityCounts{CountIf(CadPoints, &SelectedNow<TCadPoint>), CountIf(CadLines, &SelectedNow<TCadLine>),
                      CountIf(CadPolygons, &SelectedNow<TCadPolygon>),
                      CountIf(CadCircles, &SelectedNow<TCadCircle>), CountIf(CadTexts, &SelectedNow<TCadText>)};
}

std::uint32_t Drawing::FirstSelectedPoint() const { return FirstSelectedIn(CadPoints); }
std::uint32_t Drawing::FirstSelectedLine() const { return FirstSelectedIn(CadLines); }
std::uint32_t Drawing::FirstSelectedPolygon() const { return FirstSelectedIn(CadPolygons); }
std::uint32_t Drawing::FirstSelectedCircle() const { return FirstSelectedIn(CadCircles); }
std::uint32_t Drawing::FirstSelectedText() const { return FirstSelectedIn(CadTexts); }

std::uint32_t Drawing::DeleteSelection() {
  // Leaving before the increment keeps empty generations out of the sequence; otherwise a later
  // RestoreDeleted would use up a step without bringing anything back.
  if (CountSelected().Total() == 0) return 0;
  ++LastDeleteGeneration;
  std::uint32_t n = 0;
  ForEachEntityKind([&](auto& store) {
    store.ForEach([&](auto& e) {
      if (CountsAsSelected(e)) {
        e.Deleted = 1;
        e.DeleteGeneration = LastDeleteGeneration;
        ++n;
      }
    });
  });
  return n;
}

// Works as a stack. If A and B are deleted together and then C, they carry generations 1 and 2;
// the first call returns C and lowers the counter to 1, the second returns A and B. Entities
// flagged through MarkDeleted alone keep generation 0, which the guard on the first line excludes.
std::uint32_t Drawing::RestoreDeleted() {
  if (LastDeleteGeneration <= 0) return 0;
  std::uint32_t n = 0;
  ForEachEntityKind([&](auto& store) {
    store.ForEach([&](auto& e) {
      if (IsDeleted(e) && e.DeleteGeneration == LastDeleteGeneration) {
        e.Deleted = 0;
        ++n;
        // An entity that comes back also brings back its deleted layer, so it does not end up on a
        // layer that the look-ups skip. Other deleted layers stay deleted.
        if (std::uint32_t layer = LayerSlotOfId(e.LayerId); layer && CadLayers[layer].Deleted)
          CadLayers[layer].Deleted = 0;
      }
    });
  });
  --LastDeleteGeneration;
  return n;
}

namespace {
// ForEach hands over records without their slots, so the slot is counted alongside, starting at 1.
// The raw flag is stored rather than the result of CountsAsSelected, so hidden, deleted or
// incomplete entities get their exact value back too.
template <class T>
DrawingMark::SelectedSlots SelectedSlotsOf(const Store<T>& store) {
  DrawingMark::SelectedSlots slots;
  std::uint32_t slot = 0;
  store.ForEach([&](const T& e) {
    ++slot;
    if (e.Selected != 0) slots.emplace_back(slot, e.Selected);
  });
  return slots;
}

// Truncating first confines the flag work to records that existed at the mark. With count 3 and
// slot 2 selected, a store grown to 5 is cut to 3, the three flags are cleared, and slot 2 is set
// again.
template <class T>
void RollBackStore(Store<T>& store, std::uint32_t count, const DrawingMark::SelectedSlots& selected) {
  store.TruncateTo(count);
  // Selection is display state, as in DeselectAll: the view index stays valid.
  store.ForEachDisplay([](T& e) { e.Selected = 0; });
  for (const auto& [slot, value] : selected)
    if (store.Exists(slot)) store.Display(slot).Selected = value;
}
}  // namespace

DrawingMark Drawing::Mark() const {
  DrawingMark m;
  m.Points = PointCount();
  m.Lines = LineCount();
  m.Polygons = PolygonCount();
  m.Circles = CircleCount();
  m.Texts = TextCount();
  m.Layers = LayerCount();
  m.Bookmarks = BookmarkCount();
  m.SelectedPoints = SelectedSlotsOf(CadPoints);
  m.SelectedLines = SelectedSlotsOf(CadLines);
  m.SelectedPolygons = SelectedSlotsOf(CadPolygons);
  m.SelectedCircles = SelectedSlotsOf(CadCircles);
  m.SelectedTexts = SelectedSlotsOf(CadTexts);
  m.CadPlan = CadPlan;
  m.CurrentLayer = CurrentLayer;
  m.LastDeleteGeneration = LastDeleteGeneration;
  m.DrawingModified = DrawingModified;
  m.DefaultFillColor = DefaultFillColor;
  m.SelectionFilter = SelectionFilter;
  return m;
}

// Only appends, selection flags and the drawing-wide fields are undone. An entity deleted after
// the mark would stay deleted while LastDeleteGeneration goes back, so DeleteSelection must not
// run between Mark and RollBack.
void Drawing::RollBack(const DrawingMark& m) {
  RollBackStore(CadPoints, m.Points, m.SelectedPoints);
  RollBackStore(CadLines, m.Lines, m.SelectedLines);
  RollBackStore(CadPolygons, m.Polygons, m.SelectedPolygons);
  RollBackStore(CadCircles, m.Circles, m.SelectedCircles);
  RollBackStore(CadTexts, m.Texts, m.SelectedTexts);
  CadLayers.TruncateTo(m.Layers);
  CadBookmarks.TruncateTo(m.Bookmarks);
  CadPlan = m.CadPlan;
  CurrentLayer = m.CurrentLayer;
  LastDeleteGeneration = m.LastDeleteGeneration;
  DrawingModified = m.DrawingModified;
  DefaultFillColor = m.DefaultFillColor;
  SelectionFilter = m.SelectionFilter;
}

// Clears the flag on hidden and deleted entities as well, which Deselect would skip, so none of
// them reappears as selected when shown or restored.
void Drawing::DeselectAll() {
  // Selection is display state: the view index stays valid.
  ForEachEntityKind([](auto& store) { store.ForEachDisplay([](auto& e) { e.Selected = 0; }); });
}

}  // namespace tavorin
