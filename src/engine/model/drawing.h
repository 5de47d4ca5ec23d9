#pragma once
// Drawing: the one open drawing (stores, project record, current layer,
// delete generations) and the operations every other part of the program
// uses to create, test, count and clear its records.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/model/records.h"
#include "engine/model/store.h"

namespace tavorin {

// ---- Tests on one record -------------------------------------------------
// A line takes part in display, selection and deletion only once complete;
// a polygon only with at least two vertices.
inline bool IsActive(const TCadLine& l) { return l.Stage == 2; }
inline bool IsActive(const TCadPolygon& p) { return p.VertexCount > 1; }
inline bool IsActive(const TCadPoint&) { return true; }
inline bool IsActive(const TCadCircle&) { return true; }
inline bool IsActive(const TCadText&) { return true; }
inline bool IsActive(const TCadLayer&) { return true; }

template <class T> bool IsDeleted(const T& e) { return IsActive(e) && e.Deleted == 1; }
template <class T> bool IsVisible(const T& e) { return IsActive(e) && e.Visible == 1; }
template <class T> bool IsSelected(const T& e) { return IsActive(e) && e.Selected == 1; }
template <class T> bool IsPrintable(const T& e) { return IsActive(e) && e.Printable == 1; }
// "Selected" as the rest of the program means it: not deleted, visible and marked.
template <class T> bool CountsAsSelected(const T& e) { return !IsDeleted(e) && IsVisible(e) && IsSelected(e); }

template <class T> void Select(T& e) {
  if (!IsDeleted(e) && IsVisible(e)) e.Selected = 1;
}
template <class T> void Deselect(T& e) {
  if (!IsDeleted(e) && IsVisible(e)) e.Selected = 0;
}
template <class T> void MarkDeleted(T& e) {
  if (!IsDeleted(e)) e.Deleted = 1;
}
template <class T> void Undelete(T& e) { e.Deleted = 0; }

// ---- Counts over the five kinds -----------------------------------------
struct EntityCounts {
  std::uint32_t Points = 0, Lines = 0, Polygons = 0, Circles = 0, Texts = 0;
  std::uint32_t Total() const { return Points + Lines + Polygons + Circles + Texts; }
  bool operator==(const EntityCounts&) const = default;
};

// What Drawing::RollBack needs to put a drawing back as it was when the mark
// was taken, after records were appended and the selection changed (a read
// that was cancelled): the store counts, the entity slots whose Selected flag
// was set and its value, and the drawing-wide fields.
struct DrawingMark {
  std::uint32_t Points = 0, Lines = 0, Polygons = 0, Circles = 0, Texts = 0, Layers = 0, Bookmarks = 0;
  using SelectedSlots = std::vector<std::pair<std::uint32_t, std::uint8_t>>;
  SelectedSlots SelectedPoints, SelectedLines, SelectedPolygons, SelectedCircles, SelectedTexts;
  TCadPlan CadPlan;
  std::uint32_t CurrentLayer = 0;
  std::int32_t LastDeleteGeneration = 0;
  bool DrawingModified = false;
  Color DefaultFillColor = 0;
  std::string SelectionFilter;
};

// The current local date and time as text, the project date of a new drawing.
std::string CurrentDateTimeText();

class Drawing {
 public:
  Drawing();

  Store<TCadPoint> CadPoints{kEntityCapacity};
  Store<TCadLine> CadLines{kEntityCapacity};
  Store<TCadPolygon> CadPolygons{kEntityCapacity};
  Store<TCadCircle> CadCircles{kEntityCapacity};
  Store<TCadText> CadTexts{kEntityCapacity};
  Store<TCadLayer> CadLayers{kLayerCapacity};
  Store<TCadBookmark> CadBookmarks{kLayerCapacity};
  TCadPlan CadPlan;
  std::uint32_t CurrentLayer = 0;  // slot in CadLayers of the layer new entities go to
  std::int32_t LastDeleteGeneration = 0;
  bool DrawingModified = false;
  // Copy of the BackgroundColor setting: the default fill colour of new entities.
  Color DefaultFillColor = 0;
  // The selection filter ("all", "point", "line", ...); a new project starts with "all".
  std::string SelectionFilter = "all";

  std::uint32_t PointCount() const { return CadPoints.Count(); }
  std::uint32_t LineCount() const { return CadLines.Count(); }
  std::uint32_t PolygonCount() const { return CadPolygons.Count(); }
  std::uint32_t CircleCount() const { return CadCircles.Count(); }
  std::uint32_t TextCount() const { return CadTexts.Count(); }
  std::uint32_t LayerCount() const { return CadLayers.Count(); }
  std::uint32_t BookmarkCount() const { return CadBookmarks.Count(); }

  // The id of the current layer (0 when the drawing has no layer yet).
  std::int32_t CurrentLayerId() const;

  // ---- Default constructors: defaults, current layer, fill = background --
  TCadPoint NewPoint() const;
  TCadLine NewLine() const;
  TCadPolygon NewPolygon() const;
  TCadCircle NewCircle() const;
  TCadText NewText() const;

  // ---- Counting appends: the record gets Id = its slot. 0 when full. ----
  std::uint32_t AddPoint(TCadPoint p);
  std::uint32_t AddLine(TCadLine l);
  std::uint32_t AddPolygon(TCadPolygon p);
  std::uint32_t AddCircle(TCadCircle c);
  std::uint32_t AddText(TCadText t);
  // A new layer: its id is above every id in use, so ids stay unique even
  // after a drawing whose layer ids have gaps was read.
  std::uint32_t AddLayer(std::string name, std::string description, std::uint8_t useZ = 0,
                         std::uint8_t deleted = 0, std::uint8_t visible = 1, std::uint8_t selected = 0,
                         std::uint8_t printable = 1);
  // A layer that keeps the id it brings (the drawing reader).
  std::uint32_t AddLayerKeepingId(TCadLayer layer);
  std::uint32_t AddBookmark(std::string name, double viewScale, double viewOriginX, double viewOriginY,
                            double viewReserved);
  // "layer 0" / "default layer", made current.
  std::uint32_t AddFirstLayer();
  // Gives a drawing without any layer its first layer and a valid current layer.
  void EnsureLayer();

  // ---- Drawing-wide operations -------------------------------------------
  void ResetProject();
  void ClearDrawing();

  // ---- Layer look-ups (names compare exactly) ----------------------------
  bool LayerNameExists(std::string_view name) const;
  // First slot, deleted layers included; an empty name means the current layer's name; 0 if none.
  std::uint32_t LayerSlotOfName(std::string_view name) const;
  std::uint32_t LayerNameCount(std::string_view name) const;
  std::uint32_t ActiveLayerCount() const;
  std::uint32_t EntitiesOnLayer(std::uint32_t layerSlot) const;
  // Slot of the first layer with this id, 0 if none.
  std::uint32_t LayerSlotOfId(std::int32_t id) const;
  std::string LayerNameOf(std::int32_t layerId) const;
  template <class T> std::string LayerNameOf(const T& entity) const { return LayerNameOf(entity.LayerId); }

  // ---- Bookmark look-ups --------------------------------------------------
  std::int32_t BookmarkIdOfName(std::string_view name) const;
  bool BookmarkExists(std::string_view name) const { return BookmarkIdOfName(name) != 0; }

  // ---- Counts ---------------------------------------------------------------
  // Records in each store, deleted ones included.
  EntityCounts SlotCounts() const;
  EntityCounts CountNotDeleted() const;
  EntityCounts CountSelected() const;
  std::uint32_t FirstSelectedPoint() const;
  std::uint32_t FirstSelectedLine() const;
  std::uint32_t FirstSelectedPolygon() const;
  std::uint32_t FirstSelectedCircle() const;
  std::uint32_t FirstSelectedText() const;

  // ---- Delete generations -------------------------------------------------
  // Marks every selected entity deleted in one new generation; returns how many.
  std::uint32_t DeleteSelection();
  // Takes the newest generation back; returns how many entities came back
  // (0 and no change when there is no generation left).
  std::uint32_t RestoreDeleted();

  // ---- Selection over all kinds --------------------------------------------
  void DeselectAll();

  // ---- Taking back appends -------------------------------------------------
  // A mark of the drawing as it is now, for RollBack. It holds no record, only
  // counts and the selected slots, so it is cheap next to what it protects.
  DrawingMark Mark() const;
  // Removes every record appended since the mark (entities, layers and
  // bookmarks), sets the selection flags of the entities that remain back to
  // what they were, and restores the project record, current layer, delete
  // generation, modified flag, default fill and selection filter. Records
  // that existed at the mark must not have been changed otherwise.
  void RollBack(const DrawingMark& mark);

  template <class F>
  void ForEachEntityKind(F&& f) {
    f(CadPoints);
    f(CadLines);
    f(CadPolygons);
    f(CadCircles);
    f(CadTexts);
  }
  template <class F>
  void ForEachEntityKind(F&& f) const {
    f(CadPoints);
    f(CadLines);
    f(CadPolygons);
    f(CadCircles);
    f(CadTexts);
  }
};

// The layer flags a new entity is born with: Deleted, Visible, Selected and
// Printable of the current layer (nothing when there is none).
template <class T>
void TakeCurrentLayerFlags(T& e, const Drawing& d) {
  if (!d.CadLayers.Exists(d.CurrentLayer)) return;
  const TCadLayer& layer = d.CadLayers[d.CurrentLayer];
  e.Deleted = layer.Deleted;
  e.Visible = layer.Visible;
  e.Selected = layer.Selected;
  e.Printable = layer.Printable;
}

}  // namespace tavorin
