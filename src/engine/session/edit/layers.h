#pragma once
// Layers and bookmarks: the switches that copy a layer's state to its
// entities, the lists the window shows (the layer choice of the tool bar, the
// bookmark list), the layers manager's model (its painted list, the clicks on
// it, its buttons and their messages) and the Bookmarks page's model.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/drawing.h"

namespace tavorin {

class Session;

// ---- Switches of one layer ---------------------------------------------------
// Each sets the layer's flag and the same flag of every entity on the layer, of
// every kind and whatever the entity's own state (deleted entities included),
// so an entity restored later comes back with its layer's state. A deleted
// layer is left alone. UseZ leaves texts alone: they have no such flag.
void SetLayerVisible(Drawing& d, std::uint32_t layerSlot, bool visible);
void SetLayerSelected(Drawing& d, std::uint32_t layerSlot, bool selected);
void SetLayerPrintable(Drawing& d, std::uint32_t layerSlot, bool printable);
void SetLayerUseZ(Drawing& d, std::uint32_t layerSlot, bool useZ);
void UndeleteLayer(Drawing& d, std::uint32_t layerSlot);

// The layer a name picked from a list of live layers stands for: the first live
// layer with the name, else the first layer with it (deleted included), 0 if
// none. A deleted layer and a live one may share a name; the lists only ever
// show the live one.
std::uint32_t LiveLayerSlotOfName(const Drawing& d, std::string_view name);
// Names of the live layers and bookmarks, in store order.
std::vector<std::string> LiveLayerNames(const Drawing& d);
std::vector<std::string> RefreshBookmarkList(const Drawing& d);

// The tool bar's layer choice after the manager closed or a DXF import: the
// live layers' names, with the first made current.
struct LayerChoice {
  std::vector<std::string> Names;
  int CurrentIndex = -1;  // index in Names of the current layer, -1 when empty
};
LayerChoice RefreshLayerChoice(Drawing& d);

// The text without spaces and control characters at either end: what decides
// whether a typed name counts as empty.
std::string_view TrimControlChars(std::string_view text);

// ---- The layers manager ------------------------------------------------------
// Geometry of the painted list, in list pixels (logical pixels on the screen).
namespace layer_list {
inline constexpr int kWidth = 370;
inline constexpr int kFirstRowY = 10;
inline constexpr int kRowStep = 25;
inline constexpr int kNameX = 10;
inline constexpr int kIconSize = 19;
// A click within this many pixels of a row's top belongs to the row (rows
// overlap; the first in store order wins).
inline constexpr int kRowReach = 15;
// Left edges of the four icon columns: visible, selected, printable, use Z.
inline constexpr std::array<int, 4> kIconX = {250, 280, 310, 340};
// A click on the name part of a row puts the name into the name field.
inline constexpr int kNameRight = 240;
// The list's height for n rows: the last row's icon and a margin below it.
inline constexpr int HeightFor(int rows) { return kFirstRowY + rows * kRowStep + kFirstRowY; }
}  // namespace layer_list

// The eight pictures of the list, in their fixed order.
enum class LayerIcon : int { Visible = 0, Masked, NotSelected, Selected, Printable, NotPrintable, DontUseZ, UseZ };

// What one row of the list shows.
struct LayerRow {
  std::uint32_t Slot = 0;
  std::string Name;
  std::int32_t Y = 0;  // top of the row
  std::array<LayerIcon, 4> Icons{};  // in the order of layer_list::kIconX
};

// Which part of the list a click lands on.
enum class LayerColumn { None, Name, Visible, Selected, Printable, UseZ };
struct LayerHit {
  std::uint32_t Slot = 0;  // 0: no row
  LayerColumn Column = LayerColumn::None;
  bool operator==(const LayerHit&) const = default;
};
// The hit of a click at (x, y) on the list as last painted (the rows' RowY).
LayerHit HitLayerList(const Drawing& d, int x, int y);

class LayerManager {
 public:
  explicit LayerManager(Session& session) : session_(session) {}

  // The name field ("Edit1").
  std::string Name;
  // The rows as last painted.
  const std::vector<LayerRow>& Rows() const { return rows_; }

  // Opening from the menu, the tool button or the typed command: "layer :" in
  // the memo, the list painted afresh, the name field empty.
  void Open();
  // Paints the list again (and so empties the name field), storing each
  // live layer's row position in it.
  void UpdateListLayers();
  // A press on the list at list pixel (x, y).
  void ImageLayer1MouseDown(int x, int y);
  void SBAddLayerClick();
  void SBDeleteLayerClick();
  void SBVisibleAllLayersClick();
  void SBMaskAllLayersClick();
  void SBSelectAllLayersClick();
  void SBDeselectAllLayersClick();
  // After the dialog closed: the first live layer becomes current, the
  // tool bar's choice and the panel are refreshed, the drawing redrawn.
  void Closed();

 private:
  void ForEachLiveLayer(void (*set)(Drawing&, std::uint32_t, bool), bool value);

  Session& session_;
  std::vector<LayerRow> rows_;
};

// ---- The Bookmarks page --------------------------------------------------------
class BookmarksTabState {
 public:
  explicit BookmarksTabState(Session& session) : session_(session) {}

  // The name field ("EditNameBookmark") and the list's selected entry (empty: none).
  std::string Name;
  std::string SelectedEntry;
  // The list as the page shows it: the live bookmarks' names in store order.
  std::vector<std::string> List() const;

  // Add (button or Enter in the name field). True when a bookmark was added:
  // the name field is then empty and takes the focus.
  bool SBAddBookmarkClick();
  // Delete the selected entry, after a Yes.
  void SBDeleteBookmarkClick();
  // Go to the selected entry (double click): its view, redrawn.
  void GoToBookmark();

 private:
  Session& session_;
};

}  // namespace tavorin
