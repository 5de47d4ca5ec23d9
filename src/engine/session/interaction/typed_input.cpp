// Typed input: a line entered on the command line while a drawing, scale or
// rotate command is busy is read as a point or a number and handed to the
// command's step.

#include <string_view>

#include "engine/model/numbers.h"
#include "engine/session/session.h"

namespace tavorin {

namespace {

// The commands that take a lone positive number (a distance, radius, factor or angle).
bool TakesNumber(const std::string& command) {
  for (const char* c : {"line", "polyline", "polygon", "rectangle2", "rectangle3", "circle", "scale", "rotate"})
    if (command == c) return true;
  return false;
}

std::optional<double> Number(std::string_view text) { return ParseReal(TrimBlanks(text)); }

}  // namespace

bool Session::ParseTypedInput(const std::string& text) {
  CommandState& c = command;
  const double altitude = drawing.CadPlan.Altitude;
  if (TakesNumber(c.CurrentCommand)) {
    if (const std::optional<double> v = Number(text)) {
      c.TypedValue = *v;
      return *v > 0;
    }
    c.TypedValue = 0;
  }
  const std::string_view all(text);
  const std::size_t first = all.find(',');
  if (first == std::string_view::npos) {
    c.InputX = 0;
    c.InputY = 0;
    c.InputZ = altitude;
    return false;
  }
  const std::optional<double> x = Number(all.substr(0, first));
  if (!x) {
    c.InputX = 0;
    return false;
  }
  c.InputX = *x;
  const std::string_view rest = all.substr(first + 1);
  const std::size_t second = rest.find(',');
  if (second == std::string_view::npos) {
    const std::optional<double> y = Number(rest);
    if (!y) {
      c.InputY = 0;
      return false;
    }
    c.InputY = *y;
    c.InputZ = altitude;
    return true;
  }
  const std::optional<double> y = Number(rest.substr(0, second));
  if (!y) {
    c.InputY = 0;
    return false;
  }
  c.InputY = *y;
  const std::string_view zText = rest.substr(second + 1);
  const std::optional<double> z = zText.empty() ? std::nullopt : Number(zText);
  c.InputZ = z ? *z : altitude;
  return true;
}

void Session::HandleTypedInput(const std::string& text) {
  if (!ParseTypedInput(text)) {
    if (command.CurrentCommand == "scale") Say("error : enter the correct scale");
    else if (command.CurrentCommand == "rotate") Say("error : enter the correct angle");
    else Say("error : enter x,y or x,y,z");
    return;
  }
  if (command.CurrentCommand == "scale" || command.CurrentCommand == "rotate") ScaleRotateStep();
  else DrawingCommandInput(InputSource::Typed);
}

}  // namespace tavorin
