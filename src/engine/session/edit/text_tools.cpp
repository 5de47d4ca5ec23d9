/*
 * Changes texts in the drawing in place and turns text sizes and style toggles into the forms the
 * rest of the program reads. The selection tools walk slots 1 to TextCount and let
 * CountsAsSelected alone decide which texts take part. They read the whole selection first and
 * write in a second pass, so no result depends on a text already changed. With fewer than two
 * selected texts they return false and leave the drawing as it was.
 */
#include "engine/session/edit/text_tools.h"

#include <algorithm>

#include "engine/model/numbers.h"

namespace tavorin {

namespace {

// Hands `f` each selected text with its rank among the selected ones, from 0. Unselected texts use
// up no rank: with slots 2 and 5 selected, `f` gets ranks 0 and 1.
template <class F>
std::uint32_t ForSelectedTexts(Drawing& d, F&& f) {
  std::uint32_t n = 0;
  d.CadTexts.ForEach([&](TCadText& t) {
    if (!CountsAsSelected(t)) return;
    f(t, n);
    ++n;
  });
  return n;
}

std::uint32_t CountSelectedTexts(const Drawing& d) {
  std::uint32_t n = 0;
  for (std::uint32_t s = 1; s <= d.TextCount(); ++s) n += CountsAsSelected(d.CadTexts[s]) ? 1 : 0;
  return n;
}

// Every selected text takes the value `pick` chooses among them.
template <class Get, class Better, class Set>
bool Unify(Drawing& d, Get get, Better better, Set set) {
  // Besides enforcing the minimum, this guarantees that `chosen` holds a value when it is
  // dereferenced below.
  if (CountSelectedTexts(d) < 2) return false;
  std::optional<double> chosen;
  for (std::uint32_t s = 1; s <= d.TextCount(); ++s) {
    const TCadText& t = d.CadTexts[s];
    // The first selected text is taken without a comparison, so no starting value can win by
    // accident. For sizes 5, 2, 8 and a "less than" `better`, `chosen` goes 5, 2, 2 and all three
    // texts end at 2.
    if (CountsAsSelected(t) && (!chosen || better(get(t), *chosen))) chosen = get(t);
  }
  ForSelectedTexts(d, [&](TCadText& t, std::uint32_t) { set(t, *chosen); });
  return true;
}

}  // namespace

std::string TextSizeItem(double size) {
  const std::string digits = FormatFixed(size, 3);
  if (size < 10) return "    " + digits;
  if (size < 100) return "  " + digits;
  return digits;
}

std::vector<std::string> TextSizeItems() {
  std::vector<double> sizes = {0.001, 0.005, 0.010, 0.050, 0.100, 0.500};
  for (int s = 1; s <= 12; ++s) sizes.push_back(s);
  for (int s = 14; s <= 40; s += 2) sizes.push_back(s);
  for (double s : {44, 48, 50, 60, 70, 80, 90, 100, 120, 140, 160, 180, 200, 250, 300, 400, 500}) sizes.push_back(s);
  std::vector<std::string> items;
  for (double s : sizes) items.push_back(TextSizeItem(s));
  items.emplace_back();
  return items;
}

std::optional<std::uint8_t> TextStyleCodeOf(bool bold, bool italic, bool underline, bool strikeOut) {
  // Each bool adds 0 or 1, so the tests below can assume exactly two styles once counts 0, 1, 3
  // and 4 have returned.
  const int count = bold + italic + underline + strikeOut;
  if (count >= 3) return std::nullopt;
  if (count == 0) return 0;
  if (count == 1) return bold ? 1 : italic ? 2 : underline ? 3 : 4;
  if (bold && italic) return 5;
  if (bold && underline) return 6;
  if (bold && strikeOut) return 7;
  if (italic && underline) return 8;
  if (italic && strikeOut) return 9;
  return 10;  // underline and strike-out
}

bool AlignTextsLeft(Drawing& d) {
  return Unify(
      d, [](const TCadText& t) { return t.X; }, [](double a, double b) { return a < b; },
      [](TCadText& t, double v) { t.X = v; });
}

bool AlignTextsRight(Drawing& d) {
  return Unify(
      d, [](const TCadText& t) { return t.X; }, [](double a, double b) { return a > b; },
      [](TCadText& t, double v) { t.X = v; });
}

bool SetTextsMinimumSize(Drawing& d) {
  return Unify(
      d, [](const TCadText& t) { return t.Size; }, [](double a, double b) { return a < b; },
      [](TCadText& t, double v) { t.Size = v; });
}

bool SetTextsMaximumSize(Drawing& d) {
  return Unify(
      d, [](const TCadText& t) { return t.Size; }, [](double a, double b) { return a > b; },
      [](TCadText& t, double v) { t.Size = v; });
}

bool SpaceTextsY(Drawing& d, double spacing) {
  if (CountSelectedTexts(d) < 2) return false;
  double top = 0;
  bool first = true;
  for (std::uint32_t s = 1; s <= d.TextCount(); ++s) {
    const TCadText& t = d.CadTexts[s];
    if (!CountsAsSelected(t)) continue;
    // `first` lets a negative Y become the top; comparing with the initial 0 alone would lose it.
    if (first || t.Y > top) top = t.Y;
    first = false;
  }
  // Rank follows slot order, not height. With Y values 3, 10, 7 and a spacing of 1.5, the texts
  // end at 10, 8.5 and 7.
  ForSelectedTexts(d, [&](TCadText& t, std::uint32_t k) { t.Y = top - k * spacing; });
  return true;
}

void ApplyCopiedTextProperties(const CopiedTextProperties& c, TCadText& t) {
  auto on = [&](TextGroup g) { return c.Groups[static_cast<std::size_t>(g)]; };
  if (on(TextGroup::Font)) {
    t.FontName = c.FontName;
    t.FontStyle = c.FontStyle;
  }
  if (on(TextGroup::Size)) t.Size = c.Size;
  if (on(TextGroup::Color)) t.PenColor = c.PenColor;
  if (on(TextGroup::Angle)) t.Angle = c.Angle;
  if (on(TextGroup::Fill)) {
    t.Filling = c.Filling;
    t.FillColor = c.FillColor;
  }
}

std::uint32_t OnlySelectedText(const Drawing& d) {
  std::uint32_t found = 0;
  for (std::uint32_t s = 1; s <= d.TextCount(); ++s) {
    if (!CountsAsSelected(d.CadTexts[s])) continue;
    // A second hit ends the search. Slots start at 1, so 0 is free to mean "no single text".
    if (found) return 0;
    found = s;
  }
  return found;
}

}  // namespace tavorin
