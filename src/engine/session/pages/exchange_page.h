#pragma once
// What the Import and Export pages' controls hold, and the rules that refill
// them: choosing a source or target refills the Format list with its default
// selected and resets the separator, which only point lists use; "Default"
// returns the page to CSV with its twelve usual layouts.

#include <optional>
#include <string>
#include <vector>

#include "engine/exchange/format_table.h"
#include "engine/session/ui_port.h"

namespace tavorin {

class ExchangePage {
 public:
  enum class Side { Import, Export };
  ExchangePage(const FormatTable& table, Side side);

  Side PageSide() const { return side_; }
  // "From" (import) or "To" (export).
  const std::vector<std::string>& Families() const { return families_; }
  const std::string& Family() const { return family_; }
  const std::vector<std::string>& Formats() const { return formats_; }
  const std::string& Format() const { return format_; }
  const std::string& Separator() const { return separator_; }
  bool SeparatorEnabled() const { return separatorEnabled_; }
  // "Create polygon from points have the same code" on the Import page,
  // "Export only selected entities" on the Export page.
  bool Option() const { return option_; }

  // A new source or target: its Format list, its default entry, the separator
  // back to "space" and enabled only for the point lists.
  void ChooseFamily(const std::string& family);
  // An entry of the Format list; anything the list does not hold is ignored.
  void ChooseFormat(const std::string& format);
  void ChooseSeparator(const std::string& separator) { separator_ = separator; }
  void SetOption(bool on) { option_ = on; }
  // The "Default" button.
  void Default();
  // The result line of the page's last run ("Imported  3 entities from  ..."),
  // shown on the page as well as in the memo behind it.
  const std::string& Result() const { return result_; }
  void SetResult(std::string line) { result_ = std::move(line); }

  // The row of the current choice (nullptr only for a table without it).
  const FormatRow* Row() const;
  // The reader's or writer's options from the controls.
  ExchangeOptions Options() const;
  // The drawing's coordinate system: the readers and writers get it, and the
  // "To" list offers the targets that need one (GeoJSON) only with it.
  void SetCoordinateSystem(const std::optional<CoordinateSystem>& system);
  // What the current choice does with coordinates, shown on the page before
  // anything is written or read: KML transformed or unchanged, GeoJSON
  // transformed, GPX transformed or refused. Empty for the other formats.
  std::string CoordinateNote() const;
  // The number of segments GeoJSON cuts a circle into (3 or more).
  int CircleSegments() const { return circleSegments_; }
  void SetCircleSegments(int segments) { circleSegments_ = segments < 3 ? 3 : segments; }
  // The file dialog of the current choice: "Import FORMAT Format", the
  // family's filter and extension, no file name.
  FileDialogRequest Dialog() const;

 private:
  const FormatTable& table_;
  Side side_;
  std::vector<std::string> families_;
  std::string family_;
  std::vector<std::string> formats_;
  std::string format_;
  std::string separator_ = "space";
  bool separatorEnabled_ = true;
  bool option_ = false;
  std::string result_;
  std::optional<CoordinateSystem> system_;
  int circleSegments_ = kDefaultCircleSegments;
};

// The Open dialog: drawing files first, then every format a reader takes.
FileDialogRequest OpenDialog(const FormatTable& table);
// The extension of a file name in lower case with its dot (".dxf"), empty when it has none.
std::string LowerExtension(const std::string& path);
// ".tvd, .csv, .txt, ...": what Open and a drop take.
std::string ImportableExtensions(const FormatTable& table);
// The refusal of a file that is neither a drawing nor readable by any format.
std::string NotOpenableMessage(const std::string& path, const FormatTable& table);

}  // namespace tavorin
