/*
 * Builds the 256 palette colours once, on first use, and answers lookups in both directions.
 * Indices 10 to 249 are computed from hue, value and saturation; the others are fixed constants.
 * Index to colour reads the table directly, while colour to index searches a sorted copy made from
 * that same table, so the two directions agree.
 */
#include "engine/model/palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tavorin {

namespace {

// Each part must lie in 0..255: nothing is masked, so a larger one would spill into the next byte.
constexpr Color Rgb(int r, int g, int b) { return static_cast<Color>(r | (g << 8) | (b << 16)); }

// Indices 10..249: 24 hues in steps of 15 degrees, each in five values of
// full and half saturation. Index 214 departs from the rule on purpose.
Color RuleColor(int index) {
  const int k = index - 10;
  const double hue = 15.0 * (k / 10);
  const int shade = k % 10;
  static constexpr double kValues[5] = {255, 204, 153, 127, 76};
  const double v = kValues[shade / 2];
  const double saturation = (shade % 2 == 0) ? 1.0 : 0.5;
  const double m = v * (1.0 - saturation);
  const double f = std::fmod(hue, 60.0) / 60.0;
  // Within a 60 degree sector one channel stays at v, one at m and the third ramps between them.
  // Index 30 has hue 30, v 255, m 0 and f 0.5, so rise is 127.5 and the colour becomes (255, 127,
  // 0).
  const double rise = m + (v - m) * f;
  const double fall = v - (v - m) * f;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue) / 60) {
    case 0: r = v; g = rise; b = m; break;
    case 1: r = fall; g = v; b = m; break;
    case 2: r = m; g = v; b = rise; break;
    case 3: r = m; g = fall; b = v; break;
    case 4: r = rise; g = m; b = v; break;
    default: r = v; g = m; b = fall; break;
  }
  return Rgb(static_cast<int>(std::floor(r)), static_cast<int>(std::floor(g)), static_cast<int>(std::floor(b)));
}

std::array<Color, kPaletteSize> BuildPalette() {
  std::array<Color, kPaletteSize> p{};
  p[0] = Rgb(0, 0, 0);
  p[1] = Rgb(255, 0, 0);
  p[2] = Rgb(255, 255, 0);
  p[3] = Rgb(0, 255, 0);
  p[4] = Rgb(0, 255, 255);
  p[5] = Rgb(0, 0, 255);
  p[6] = Rgb(255, 0, 255);
  p[7] = Rgb(255, 255, 255);
  p[8] = Rgb(128, 128, 128);
  p[9] = Rgb(192, 192, 192);
  for (int i = 10; i <= 249; ++i) p[i] = RuleColor(i);
  // Must follow the loop, which puts the rule's (153, 0, 153) here.
  p[214] = Rgb(153, 0, 253);
  p[250] = Rgb(51, 51, 51);
  p[251] = Rgb(91, 91, 91);
  p[252] = Rgb(132, 132, 132);
  p[253] = Rgb(173, 173, 173);
  p[254] = Rgb(214, 214, 214);
  p[255] = Rgb(255, 255, 255);
  return p;
}

const std::array<Color, kPaletteSize>& Palette() {
  static const std::array<Color, kPaletteSize> palette = BuildPalette();
  return palette;
}

}  // namespace

Color ColorFromIndex(long long index) {
  if (index < 0 || index >= kPaletteSize) return kWhite;
  return Palette()[static_cast<std::size_t>(index)];
}

int ColorIndexOf(Color color) {
  // Writers ask once per entity: a sorted table of (colour, smallest index) answers in a few steps.
  struct Entry {
    Color color;
    int index;
  };
  static const std::vector<Entry> byColor = [] {
    std::vector<Entry> entries;
    const auto& palette = Palette();
    for (int i = 0; i < kPaletteSize; ++i) entries.push_back(Entry{palette[static_cast<std::size_t>(i)], i});
    // Stability keeps equal colours in index order, so the search below lands on the smallest: red
    // sits at 1 and 10 and yields 1.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.color < b.color; });
    return entries;
  }();
  auto it = std::lower_bound(byColor.begin(), byColor.end(), color,
                             [](const Entry& e, Color c) { return e.color < c; });
  return (it != byColor.end() && it->color == color) ? it->index : 255;
}

}  // namespace tavorin
