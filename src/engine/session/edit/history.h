#pragma once
// History: the edits of the open drawing, one step each, for Undo and Redo.
//
// A step is opened before an edit (Begin) and closed after it (Close). It
// keeps only what the edit can change:
// - the store counts at Begin: what the edit appended is taken out of the
//   stores by Undo and kept in the step, and appended again by Redo, so the
//   records come back in the same slots with the same Ids;
// - before-images of records changed in place, only of the part the edit
//   touches (Record): the coordinates for a move, the flags for a delete, the
//   attributes for a property change, the whole record where simpler (the
//   Text menu's tools, a point's name);
// - the layers and bookmarks with the current layer, and the project record,
//   when the edit changes them.
// Undo swaps every image with the record's present value, so the step then
// holds what Redo puts back: both directions are one operation and give back
// the exact values. A move (Move) keeps the positions before and the
// offset; while it is taken, every coordinate it leaves is compared bit for
// bit with the coordinate before plus the offset, and when all agree Undo
// writes the positions before back and Redo adds the offset to them again as
// the move did, neither reading the records' positions nor writing the
// step (a text's box, which the redraw measures again, is still exchanged).
//
// Steps are kept while they fit in a memory bound, the oldest dropped first.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/drawing.h"

namespace tavorin {

// Which part of a record a step keeps before the edit.
enum class Aspect : std::uint8_t {
  Geometry,    // positions and sizes (a text: with its box in drawing units)
  Flags,       // Deleted, Visible, Selected, Printable, UseZ and the delete generation
  Attributes,  // layer, pen, style, thickness, fill, symbol, nature, size
  Whole,       // the record as it is
  // What one edit changes, where a kind has it:
  Position,   // positions only (a move): a text's with its box
  Thickness,  // the panel's and the tool bar's single attributes
  Style,
  PenColor,
  Filling,
  FillColor,
};

// Which records of every entity kind a step keeps.
enum class Among : std::uint8_t {
  Selected,              // counted as selected (not deleted, visible, marked)
  LastDeleteGeneration,  // deleted in the newest delete generation
  OnLayer,               // on the layer with the given id
  All,
};

// A change of one record of any kind, handed to History::Change by reference:
// one indirect call per record changed, no copy of the function.
class RecordChange {
 public:
  template <class F>
  explicit RecordChange(F& f)
      : object_(&f),
        points_(&Call<F, TCadPoint>),
        lines_(&Call<F, TCadLine>),
        polygons_(&Call<F, TCadPolygon>),
        circles_(&Call<F, TCadCircle>),
        texts_(&Call<F, TCadText>) {}
  void operator()(TCadPoint& e) const { points_(object_, e); }
  void operator()(TCadLine& e) const { lines_(object_, e); }
  void operator()(TCadPolygon& e) const { polygons_(object_, e); }
  void operator()(TCadCircle& e) const { circles_(object_, e); }
  void operator()(TCadText& e) const { texts_(object_, e); }

 private:
  template <class F, class T>
  static void Call(void* f, T& e) {
    (*static_cast<F*>(f))(e);
  }
  void* object_;
  void (*points_)(void*, TCadPoint&);
  void (*lines_)(void*, TCadLine&);
  void (*polygons_)(void*, TCadPolygon&);
  void (*circles_)(void*, TCadCircle&);
  void (*texts_)(void*, TCadText&);
};

class History {
 public:
  static constexpr std::size_t kDefaultLimit = std::size_t{256} << 20;

  History();
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // Opens a step on the drawing as it is now. Steps do not nest: while one
  // is open, Begin returns false and the open step goes on.
  bool Begin(const Drawing& d, std::string name);
  bool IsOpen() const { return open_ != nullptr; }
  // Before-images for the open step (taken before the edit changes anything)
  // of the kinds in the mask: bit 0 points, 1 lines, 2 polygons, 3 circles, 4 texts.
  void Record(const Drawing& d, Aspect aspect, Among among, std::int32_t layerId = 0, unsigned kinds = 31);
  // Changes the records of the kinds in the mask that `among` chooses, and
  // when `record` and a step is open, takes their before-images as Record
  // does in the same walk: each record's image just before its change, so
  // the store is read once for both. Returns the number of records changed.
  std::uint32_t Change(Drawing& d, Aspect aspect, Among among, std::int32_t layerId, unsigned kinds,
                       const RecordChange& change, bool record);
  // Moves the records of the kinds in the mask that `among` chooses by
  // (dx, dy, dz), each as MoveEntity moves it, and when `record` and a step
  // is open takes their positions before in the same walk, with the offset.
  // Returns the number of records moved.
  std::uint32_t Move(Drawing& d, Among among, unsigned kinds, double dx, double dy, double dz, bool record);
  // The open step recorded or appended something.
  bool HasChanges(const Drawing& d) const;
  // One text as a whole (the text under the mouse).
  void RecordText(const Drawing& d, std::uint32_t slot);
  void RecordLayers(const Drawing& d);
  void RecordPlan(const Drawing& d);
  // Entities recorded in place, and appended since Begin, in the open step.
  std::uint32_t Recorded() const;
  std::uint32_t Appended(const Drawing& d) const;
  void Rename(std::string name);
  // Closes the open step. `keep` false forgets it (the edit changed nothing).
  // A kept step drops the steps that could be redone.
  void Close(const Drawing& d, bool keep);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The name of the step Undo or Redo would take ("" when none).
  std::string UndoName() const;
  std::string RedoName() const;
  // The step Undo or Redo would take changes positions, sizes or the
  // project's units: the canvas caches must be computed again after it.
  bool UndoChangesShape() const;
  bool RedoChangesShape() const;
  // Take back the newest step / do the newest undone step again. False when there is none.
  bool Undo(Drawing& d);
  bool Redo(Drawing& d);

  // New, Open: no step is left and the drawing as it is counts as saved.
  void Clear();
  // The drawing was saved or opened as it is now.
  void MarkSaved();
  // A drawing that was never saved as it is (a file imported into a new drawing).
  void MarkUnsaved();
  // The drawing is in the state it had when it was last saved or opened.
  bool AtSaved() const;

  // Memory held by the steps, and the bound past which the oldest are dropped.
  std::size_t Bytes() const { return bytes_; }
  std::size_t Limit() const { return limit_; }
  void SetLimit(std::size_t bytes);
  std::size_t UndoCount() const { return undo_.size(); }
  std::size_t RedoCount() const { return redo_.size(); }
  // Recording off: Begin opens nothing (for measuring what recording costs).
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }

  struct Step;

 private:
  void Trim();

  std::unique_ptr<Step> open_;
  std::deque<std::unique_ptr<Step>> undo_;   // oldest first
  std::vector<std::unique_ptr<Step>> redo_;  // the next to redo last
  std::size_t bytes_ = 0;
  std::size_t limit_ = kDefaultLimit;
  bool enabled_ = true;
  // Positions count applied steps from the start of the history; steps
  // dropped at the old end still count, so a saved position stays valid.
  std::int64_t dropped_ = 0;
  std::optional<std::int64_t> saved_ = 0;
};

}  // namespace tavorin
