/*
 * Checks both directions of the palette mapping: ColorFromIndex turns an index into a packed
 * colour, with white for numbers outside the table, and ColorIndexOf goes back to the lowest index
 * holding exactly that colour.
 */
#include "engine/model/palette.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

// Red sits in the lowest byte: Rgb(255, 255, 0) is 255 + 255 * 256 = 65535.
constexpr Color Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

struct PaletteRow {
  int index;
  int r, g, b;
};

TEST(Palette, TellingRowsOfTheTableAndTheRule) {
  const PaletteRow rows[] = {
      {0, 0, 0, 0},       {1, 255, 0, 0},     {2, 255, 255, 0},   {3, 0, 255, 0},    {4, 0, 255, 255},
      {5, 0, 0, 255},     {6, 255, 0, 255},   {7, 255, 255, 255}, {8, 128, 128, 128}, {9, 192, 192, 192},
      {10, 255, 0, 0},    {11, 255, 127, 127}, {12, 204, 0, 0},   {15, 153, 76, 76}, {20, 255, 63, 0},
      {21, 255, 159, 127}, {249, 76, 38, 47},  {214, 153, 0, 253}, {250, 51, 51, 51}, {254, 214, 214, 214},
      {255, 255, 255, 255}};
  for (const auto& row : rows)
    EXPECT_EQ(ColorFromIndex(row.index), Rgb(row.r, row.g, row.b)) << "index " << row.index;
}

TEST(Palette, NumbersOutsideThePaletteAreWhite) {
  for (long long i : {-1LL, -7LL, 256LL, 1000LL}) EXPECT_EQ(ColorFromIndex(i), kWhite) << i;
}

TEST(Palette, IndexOfTakesTheSmallestMatchingIndex) {
  EXPECT_EQ(ColorIndexOf(Rgb(255, 0, 0)), 1);  // not 10
  EXPECT_EQ(ColorIndexOf(Rgb(255, 255, 0)), 2);
  EXPECT_EQ(ColorIndexOf(Rgb(0, 0, 255)), 5);
  EXPECT_EQ(ColorIndexOf(kWhite), 7);  // not 255
  EXPECT_EQ(ColorIndexOf(0), 0);
  EXPECT_EQ(ColorIndexOf(Rgb(153, 0, 253)), 214);
  // No entry has this colour, so the answer is 255, an index that itself maps to white.
  EXPECT_EQ(ColorIndexOf(Rgb(10, 20, 30)), 255);
}

TEST(Palette, EveryEntryComesBackThroughItsIndex) {
  // Compares colours, not indices, because 10 comes back as 1 and 255 as 7.
  for (int i = 0; i < kPaletteSize; ++i) EXPECT_EQ(ColorFromIndex(ColorIndexOf(ColorFromIndex(i))), ColorFromIndex(i));
}

}  // namespace
}  // namespace tavorin
