#pragma once
// What the Print dialog's fields hold and how Print reads them: the scale
// denominator and the plot area as typed, checked one by one with their
// messages before anything prints.

#include <array>
#include <string>
#include <vector>

#include "engine/view/print.h"

namespace tavorin {

// The scale list of the dialog, in its order ("45" stands before "40").
inline constexpr std::array<const char*, 42> kPrintScales = {
    "1",      "2",      "2.5",    "3",      "4",      "4.5",    "5",      "10",     "20",      "25",      "30",
    "45",     "40",     "50",     "100",    "200",    "250",    "400",    "450",    "500",     "1000",    "2000",
    "2500",   "3000",   "4000",   "4500",   "5000",   "10000",  "20000",  "25000",  "30000",   "40000",   "45000",
    "50000",  "100000", "200000", "250000", "300000", "400000", "450000", "500000", "1000000"};

struct PrintDialogState {
  std::string Scale = "1000";
  double OffsetX = 0, OffsetY = 0;  // centimetres
  std::string FromX, FromY, ToX, ToY;
  int Copies = 1;
};

// Checks the fields in the order scale, from x, from y, to x, to y; each good
// value goes into `settings`, each bad one adds its message. Empty when all
// were good.
std::vector<std::string> ApplyPrintDialog(const PrintDialogState& dialog, PrintSettings& settings);

}  // namespace tavorin
