/*
 * Turns the typed fields of the Print dialog into print settings, trying every field even after
 * one has failed. A field that cannot be read adds its message and leaves its old setting in
 * place. The scale is typed as a denominator and stored as its inverse, so "1000" becomes 0.001.
 */
#include "engine/session/pages/print_page.h"

#include <cmath>
#include <optional>

#include "engine/model/numbers.h"

namespace tavorin {

std::vector<std::string> ApplyPrintDialog(const PrintDialogState& d, PrintSettings& settings) {
  std::vector<std::string> messages;
  const auto real = [](const std::string& text) { return ParseReal(TrimBlanks(text)); };
  settings.PrintOffsetX = d.OffsetX;
  settings.PrintOffsetY = d.OffsetY;
  // A scale of 0 or below, or one whose inverse is no real, cannot print.
  if (const std::optional<double> s = real(d.Scale); s && *s > 0 && std::isfinite(1 / *s)) settings.PrintScale = 1 / *s;
  else messages.push_back("Check value of scale");
  // The rows hold references, so assigning to a row's value below writes straight into the
  // settings.
  const struct {
    const std::string& text;
    double& value;
    const char* message;
  } fields[] = {{d.FromX, settings.PlotFromX, "Check value of plot area from x"},
                {d.FromY, settings.PlotFromY, "Check value of plot area from y"},
                {d.ToX, settings.PlotToX, "Check value of plot area to x"},
                {d.ToY, settings.PlotToY, "Check value of plot area to y"}};
  for (const auto& f : fields) {
    if (const std::optional<double> v = real(f.text)) f.value = *v;
    else messages.push_back(f.message);
  }
  return messages;
}

}  // namespace tavorin
