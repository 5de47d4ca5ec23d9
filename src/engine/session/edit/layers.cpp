/*
 * Copies layer flags to the entities on the layer, and runs the layer list and the bookmark page
 * against the session's drawing. A press on the list first rebuilds the rows, which stores a row
 * position in each live layer; the hit test then reads those positions, and the matching setter
 * flips the flag on the layer and its entities. The row positions must therefore be written before
 * a hit is looked up. Deleting a layer or bookmark here only marks the record, so the loops over
 * slots skip the marked ones. Edits open their step after the refusals and before the first change
 * to the records.
 */
#include "engine/session/edit/layers.h"

#include <algorithm>
#include <cstdlib>

#include "engine/session/session.h"

namespace tavorin {

namespace {

constexpr const char* kManagerTitle = "Layers Manager";
constexpr const char* kBookmarksTitle = "Bookmarks";

// Slots run from 1 to LayerCount() and keep deleted layers, so a slot needs both tests: that it
// exists and that its layer is not marked deleted.
bool LiveLayer(const Drawing& d, std::uint32_t slot) { return d.CadLayers.Exists(slot) && !IsDeleted(d.CadLayers[slot]); }

// Sets one flag of the layer and of every entity on it (the setter skips the
// kinds without the flag). Only flags change, never a position or a shape, so
// the walk goes through display access.
template <class Setter>
void SetOnLayerAndEntities(Drawing& d, std::uint32_t slot, std::uint8_t value, Setter set) {
  if (!LiveLayer(d, slot)) return;
  TCadLayer& layer = d.CadLayers[slot];
  set(layer, value);
  // Entities refer to their layer by Id, not by slot, so the id is read from the layer before the
  // stores are walked.
  const std::int32_t id = layer.Id;
  auto walk = [&](auto& store) {
    store.ForEachDisplay([&](auto& e) {
      if (e.LayerId == id) set(e, value);
    });
  };
  walk(d.CadPoints);
  walk(d.CadLines);
  walk(d.CadPolygons);
  walk(d.CadCircles);
  walk(d.CadTexts);
}

}  // namespace

// The MarkChanged pass covers every entity store, not only those with entities on this layer,
// because the display walk changes the flags without being an ordinary edit.
void SetLayerVisible(Drawing& d, std::uint32_t layerSlot, bool visible) {
  SetOnLayerAndEntities(d, layerSlot, visible ? 1 : 0, [](auto& r, std::uint8_t v) { r.Visible = v; });
  // What is shown changed: anything derived from the stores is rebuilt.
  d.ForEachEntityKind([](auto& store) { store.MarkChanged(); });
}

void SetLayerSelected(Drawing& d, std::uint32_t layerSlot, bool selected) {
  SetOnLayerAndEntities(d, layerSlot, selected ? 1 : 0, [](auto& r, std::uint8_t v) { r.Selected = v; });
}

void SetLayerPrintable(Drawing& d, std::uint32_t layerSlot, bool printable) {
  SetOnLayerAndEntities(d, layerSlot, printable ? 1 : 0, [](auto& r, std::uint8_t v) { r.Printable = v; });
}

void SetLayerUseZ(Drawing& d, std::uint32_t layerSlot, bool useZ) {
  SetOnLayerAndEntities(d, layerSlot, useZ ? 1 : 0, [](auto& r, std::uint8_t v) {
    // The same lambda is compiled for the layer and for all five entity kinds. The requires test
    // drops the assignment for a type without UseZ, which would otherwise not compile.
    if constexpr (requires { r.UseZ; }) r.UseZ = v;
  });
}

// Clears the mark on the layer record alone; the flags of the layer and of its entities stay as
// they are.
void UndeleteLayer(Drawing& d, std::uint32_t layerSlot) {
  if (d.CadLayers.Exists(layerSlot)) d.CadLayers[layerSlot].Deleted = 0;
}

std::uint32_t LiveLayerSlotOfName(const Drawing& d, std::string_view name) {
  for (std::uint32_t s = 1; s <= d.LayerCount(); ++s)
    if (!IsDeleted(d.CadLayers[s]) && d.CadLayers[s].Name == name) return s;
  // The fallback can return a deleted layer, so a caller that needs a live one must test the slot
  // again, as SBDeleteLayerClick does. An empty name gets no fallback.
  return name.empty() ? 0 : d.LayerSlotOfName(name);
}

std::vector<std::string> LiveLayerNames(const Drawing& d) {
  std::vector<std::string> names;
  for (std::uint32_t s = 1; s <= d.LayerCount(); ++s)
    if (!IsDeleted(d.CadLayers[s])) names.push_back(d.CadLayers[s].Name);
  return names;
}

std::vector<std::string> RefreshBookmarkList(const Drawing& d) {
  std::vector<std::string> names;
  d.CadBookmarks.ForEach([&](const TCadBookmark& b) {
    if (b.Deleted == 0) names.push_back(b.Name);
  });
  return names;
}

// Changes the drawing as well as returning the list: CurrentLayer moves to the first live layer.
// With no live layer, CurrentLayer keeps its value and CurrentIndex stays -1.
LayerChoice RefreshLayerChoice(Drawing& d) {
  LayerChoice choice;
  choice.Names = LiveLayerNames(d);
  if (!choice.Names.empty()) {
    if (const std::uint32_t slot = LiveLayerSlotOfName(d, choice.Names.front())) d.CurrentLayer = slot;
    choice.CurrentIndex = 0;
  }
  return choice;
}

// The cast to unsigned char keeps bytes from 128 up, such as those of accented UTF-8 letters, from
// comparing as negative and being trimmed. The result is a view into the caller's text and must
// not outlive it. The callers here only test it for emptiness and store the name as typed, outer
// spaces included.
std::string_view TrimControlChars(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

LayerHit HitLayerList(const Drawing& d, int x, int y) {
  for (std::uint32_t s = 1; s <= d.LayerCount(); ++s) {
    const TCadLayer& layer = d.CadLayers[s];
    // Rows are 25 pixels apart but reach 15 each way, so neighbours overlap. With tops at 10 and
    // 35, y = 22 is within reach of both and goes to the first row; y = 26 is 16 away from the
    // first and goes to the second.
    if (IsDeleted(layer) || std::abs(y - layer.RowY) > layer_list::kRowReach) continue;
    if (x <= layer_list::kNameRight) return {s, LayerColumn::Name};
    // Must stay in the order of layer_list::kIconX, since one index is used for both arrays.
    static constexpr LayerColumn kColumns[] = {LayerColumn::Visible, LayerColumn::Selected, LayerColumn::Printable,
                                               LayerColumn::UseZ};
    // An icon column takes the clicks on its picture but its left edge.
    for (std::size_t i = 0; i < layer_list::kIconX.size(); ++i) {
      const int left = layer_list::kIconX[i];
      // For the column at 250 this accepts x from 251 to 270. An x of 275 falls in the gap before
      // the next column and gives the row with LayerColumn::None.
      if (x >= left + 1 && x <= left + 20) return {s, kColumns[i]};
    }
    return {s, LayerColumn::None};
  }
  return {};
}

// ---------------------------------------------------------------- manager

void LayerManager::Open() {
  session_.Say("layer :");
  UpdateListLayers();
  Name.clear();
}

// Every rebuild empties the name field, so a successful add or delete leaves it blank, while a
// refused one returns earlier and keeps the typed text.
void LayerManager::UpdateListLayers() {
  Name.clear();
  rows_.clear();
  Drawing& d = session_.drawing;
  std::int32_t y = layer_list::kFirstRowY;
  for (std::uint32_t s = 1; s <= d.LayerCount(); ++s) {
    // Row positions are the manager's own marks, not a change of the drawing.
    TCadLayer& layer = d.CadLayers.Display(s);
    if (IsDeleted(layer)) continue;
    LayerRow row;
    row.Slot = s;
    row.Name = layer.Name;
    row.Y = y;
    // Only the value 1 shows the "on" picture. The four entries follow the column order of
    // layer_list::kIconX.
    row.Icons = {layer.Visible == 1 ? LayerIcon::Visible : LayerIcon::Masked,
                 layer.Selected == 1 ? LayerIcon::Selected : LayerIcon::NotSelected,
                 layer.Printable == 1 ? LayerIcon::Printable : LayerIcon::NotPrintable,
                 layer.UseZ == 1 ? LayerIcon::UseZ : LayerIcon::DontUseZ};
    layer.RowX = layer_list::kNameX;
    layer.RowY = y;
    rows_.push_back(std::move(row));
    // Advances for live layers only, so the list closes up over deleted ones: with slots 1 and 3
    // live, the rows stand at 10 and 35. A deleted layer keeps its old RowY, which the hit test
    // ignores.
    y += layer_list::kRowStep;
  }
}

// The rebuild comes first so that the stored row positions match the layers as they are now. It
// also empties the name field, so only a press on a name leaves text there.
void LayerManager::ImageLayer1MouseDown(int x, int y) {
  UpdateListLayers();
  Drawing& d = session_.drawing;
  const LayerHit hit = HitLayerList(d, x, y);
  if (hit.Slot == 0 || hit.Column == LayerColumn::None) return;
  const TCadLayer& layer = d.CadLayers[hit.Slot];
  // The switch changes the layer and every entity on it.
  EditStep step(session_, "layer " + layer.Name);
  step.RecordLayers().Record(Aspect::Flags, Among::OnLayer, EditStep::kAllKinds, layer.Id).Changed(true);
  switch (hit.Column) {
    case LayerColumn::Name:
      Name = layer.Name;
      // Picking a name changes nothing in the drawing, so the mark set when the step was opened is
      // taken back.
      step.Changed(false);
      return;
    // Each switch flips its flag: 0 becomes 1 and any other value becomes 0. The new value is
    // worked out before the setter runs, so changing the layer through the reference cannot affect
    // it.
    case LayerColumn::Visible: SetLayerVisible(d, hit.Slot, layer.Visible == 0); break;
    case LayerColumn::Selected: SetLayerSelected(d, hit.Slot, layer.Selected == 0); break;
    case LayerColumn::Printable: SetLayerPrintable(d, hit.Slot, layer.Printable == 0); break;
    case LayerColumn::UseZ: SetLayerUseZ(d, hit.Slot, layer.UseZ == 0); break;
    case LayerColumn::None: return;
  }
  d.DrawingModified = true;
  UpdateListLayers();
}

// All refusals come before the step is opened and the drawing is marked modified, so a rejected
// name leaves the drawing untouched.
void LayerManager::SBAddLayerClick() {
  Drawing& d = session_.drawing;
  const std::string text = Name;
  if (TrimControlChars(text).empty()) {
    session_.Ui().ShowMessage("Specify a layer name", kManagerTitle);
    return;
  }
  // Names are unique among the live layers.
  if (d.LayerNameCount(text) >= 1) {
    session_.Ui().ShowMessage("The layer " + text + " is exist before", kManagerTitle);
    return;
  }
  if (d.CadLayers.Full()) {
    session_.Ui().ShowMessage("The drawing can hold no more layers", kManagerTitle);
    return;
  }
  EditStep step(session_, "add layer " + text);
  step.RecordLayers().Changed(true);
  d.DrawingModified = true;
  d.AddLayer(text, text, 0, 0, 1, 0, 1);
  UpdateListLayers();
}

void LayerManager::SBDeleteLayerClick() {
  Drawing& d = session_.drawing;
  // Keeps at least one live layer in the drawing. This test comes before the name is looked at, so
  // with a single layer the message appears even for an empty field.
  if (d.ActiveLayerCount() < 2) {
    session_.Ui().ShowMessage("You have only one(01) layer", kManagerTitle);
    return;
  }
  const std::string text = Name;
  if (TrimControlChars(text).empty() || d.LayerCount() == 0) return;
  const std::uint32_t slot = LiveLayerSlotOfName(d, text);
  // A name that only a deleted layer bears names nothing to delete.
  if (slot == 0 || IsDeleted(d.CadLayers[slot])) return;
  if (d.EntitiesOnLayer(slot) > 0) {
    session_.Ui().ShowMessage("Layer  " + text + "   contain entities", kManagerTitle);
    return;
  }
  if (session_.Ui().Confirm("Delete  " + text + " ?", "Delete layer", false) != Answer::Yes) return;
  EditStep step(session_, "delete layer " + text);
  step.RecordLayers().Changed(true);
  d.DrawingModified = true;
  // The record keeps its slot, so the slots of other layers do not shift and UndeleteLayer can
  // bring it back. CurrentLayer is not changed here; Closed moves it to the first live layer.
  d.CadLayers[slot].Deleted = 1;
  UpdateListLayers();
}

// Applies one of the layer setters to each live layer and rebuilds the list once at the end, so
// the icons show the final state.
void LayerManager::ForEachLiveLayer(void (*set)(Drawing&, std::uint32_t, bool), bool value) {
  Drawing& d = session_.drawing;
  for (std::uint32_t s = 1; s <= d.LayerCount(); ++s)
    if (!IsDeleted(d.CadLayers[s])) set(d, s, value);
  UpdateListLayers();
}

void LayerManager::SBVisibleAllLayersClick() {
  EditStep step(session_, "show all layers");
  step.RecordLayers().Record(Aspect::Flags, Among::All).Changed(true);
  session_.drawing.DrawingModified = true;
  ForEachLiveLayer(&SetLayerVisible, true);
}

void LayerManager::SBMaskAllLayersClick() {
  EditStep step(session_, "hide all layers");
  step.RecordLayers().Record(Aspect::Flags, Among::All).Changed(true);
  session_.drawing.DrawingModified = true;
  ForEachLiveLayer(&SetLayerVisible, false);
}

// Selection is not saved, so selecting layers leaves the modified flag alone.
void LayerManager::SBSelectAllLayersClick() { ForEachLiveLayer(&SetLayerSelected, true); }
void LayerManager::SBDeselectAllLayersClick() { ForEachLiveLayer(&SetLayerSelected, false); }

void LayerManager::Closed() {
  // Called for its effect on CurrentLayer, with the returned list unused. It runs before the
  // widgets and the panel refresh so that they read the new current layer.
  RefreshLayerChoice(session_.drawing);
  session_.Ui().RefreshDrawingWidgets();
  session_.UpdateProperties();
  session_.RedrawDrawing(true);
}

// ---------------------------------------------------------------- bookmarks

std::vector<std::string> BookmarksTabState::List() const { return RefreshBookmarkList(session_.drawing); }

// Stores the plan's current view, meaning its scale, origin and ViewReserved, under the typed
// name. Returns false for an empty or already used name and when the store is full, leaving the
// name field as it was.
bool BookmarksTabState::SBAddBookmarkClick() {
  Drawing& d = session_.drawing;
  d.DrawingModified = true;
  const std::string text = Name;
  if (TrimControlChars(text).empty()) return false;
  if (d.BookmarkCount() > 0 && d.BookmarkExists(text)) {
    session_.Ui().ShowMessage("The bookmark " + text + " is exist before", kBookmarksTitle);
    return false;
  }
  if (d.CadBookmarks.Full()) {
    session_.Ui().ShowMessage("The drawing can hold no more bookmarks", kBookmarksTitle);
    return false;
  }
  const TCadPlan& plan = d.CadPlan;
  EditStep step(session_, "add bookmark " + text);
  step.RecordLayers().Changed(true);
  d.AddBookmark(text, plan.ViewScale, plan.ViewOriginX, plan.ViewOriginY, plan.ViewReserved);
  Name.clear();
  session_.Ui().RefreshDrawingWidgets();
  return true;
}

void BookmarksTabState::SBDeleteBookmarkClick() {
  Drawing& d = session_.drawing;
  d.DrawingModified = true;
  const std::string name = SelectedEntry;
  if (TrimControlChars(name).empty()) return;
  if (session_.Ui().Confirm("Delete the bookmark " + name + " ?", "Delete", false) != Answer::Yes) return;
  if (d.BookmarkCount() == 0) return;
  // The id found by name also serves as the slot in CadBookmarks, and 0 means that no bookmark was
  // found.
  const std::int32_t id = d.BookmarkIdOfName(name);
  if (id == 0) return;
  EditStep step(session_, "delete bookmark " + name);
  step.RecordLayers().Changed(true);
  d.CadBookmarks[static_cast<std::uint32_t>(id)].Deleted = 1;
  // Cleared so that the page does not keep a selection naming the bookmark just removed.
  SelectedEntry.clear();
  session_.Ui().RefreshDrawingWidgets();
}

// Copies back the same four view fields that SBAddBookmarkClick saved, then redraws. An empty
// selection or an unknown name leaves the view as it is.
void BookmarksTabState::GoToBookmark() {
  Drawing& d = session_.drawing;
  d.DrawingModified = true;
  const std::string name = SelectedEntry;
  if (name.empty() || d.BookmarkCount() == 0) return;
  const std::int32_t id = d.BookmarkIdOfName(name);
  if (id == 0) return;
  const TCadBookmark& b = d.CadBookmarks[static_cast<std::uint32_t>(id)];
  TCadPlan& plan = d.CadPlan;
  plan.ViewScale = b.ViewScale;
  plan.ViewOriginX = b.ViewOriginX;
  plan.ViewOriginY = b.ViewOriginY;
  plan.ViewReserved = b.ViewReserved;
  session_.RedrawDrawing(true);
}

}  // namespace tavorin
