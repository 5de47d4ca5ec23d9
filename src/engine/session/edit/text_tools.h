#pragma once
// Texts: what the Text tab holds (content, font, size, angle, styles,
// spacing, auto numbering, the copy-property groups), the style code of its
// toggles, and the tools that work on the selected texts: align left or
// right, unify sizes, stack at a spacing, copy properties from one text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/drawing.h"

namespace tavorin {

// The groups Copy properties carries, in the tab's order.
enum class TextGroup { Font, Size, Color, Angle, Fill };

struct CopiedTextProperties {
  std::array<bool, 5> Groups{};  // indexed by TextGroup
  std::string FontName = "Arial";
  std::uint8_t FontStyle = 0;
  double Size = 1;
  Color PenColor = kWhite;
  double Angle = 0;
  std::uint8_t Filling = 0;
  Color FillColor = 0;
};

struct TextTabState {
  std::string Content;
  std::string FontName = "Arial";
  std::string SizeText = "  1.000";
  bool FixedSize = false;  // CurrentTextFixedSize
  double Angle = 0;        // degrees, counter-clockwise
  // The toggles of "B", "i", "S" and "U": "S" underlines and "U" strikes out.
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  double Spacing = 1.5;
  bool AutoNumbering = false;
  std::array<bool, 5> CopyGroups{};  // the five check boxes, indexed by TextGroup
  // The style code computed at the last Create.
  std::uint8_t TextStyleCode = 0;
  // Copy properties is armed: picks and windows restyle the texts they select.
  bool TextCopyMode = false;
  CopiedTextProperties Copied;
};

inline constexpr const char* kDefaultTextSize = "  1.000";

// The size list's items, in order, written as the list shows them (four
// leading blanks below 10, two below 100), with an empty last item.
std::vector<std::string> TextSizeItems();
// A size as the list writes it ("    0.500", "  12.000", "120.000").
std::string TextSizeItem(double size);

// The FontStyle code of a combination of styles; nothing for three or four
// at once (the previous code is then kept).
std::optional<std::uint8_t> TextStyleCodeOf(bool bold, bool italic, bool underline, bool strikeOut);

// The selection tools. Each acts only when at least two texts are selected
// and then returns true; only insertion points and sizes change.
bool AlignTextsLeft(Drawing& drawing);
bool AlignTextsRight(Drawing& drawing);
bool SetTextsMinimumSize(Drawing& drawing);
bool SetTextsMaximumSize(Drawing& drawing);
// The k-th selected text in store order gets Y := the largest Y - k * spacing.
bool SpaceTextsY(Drawing& drawing, double spacing);

// The groups whose flag is set go from `copied` to `text`.
void ApplyCopiedTextProperties(const CopiedTextProperties& copied, TCadText& text);
// The slot of the only selected text, 0 when none or several are selected.
std::uint32_t OnlySelectedText(const Drawing& drawing);

}  // namespace tavorin
