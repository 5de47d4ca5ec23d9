/*
 * Turns the two settings files into Settings and MoreOptions values and back, as alternating key
 * and value lines. The main file is positional: kKeys, the case numbers in ReadSettingsFile and
 * the values array in WriteSettingsFile must agree in order, because the reader never compares the
 * keys it reads. The options file is matched by key instead. Both readers start from a
 * default-constructed struct and overwrite what they find, so a partial file still gives a
 * complete result. Both writers go through AtomicTextWriter and report success only after Commit.
 */
#include "engine/io/settings_file.h"

#include "engine/io/line_io.h"
#include "engine/model/numbers.h"

namespace tavorin {

namespace {

// Entry i names the value that WriteSettingsFile puts at values[i] and that ReadSettingsFile
// handles as case i + 1. Index 14, for example, is "@snaptolerance", written from SnapTolerance
// and read back by case 15. Inserting or moving a key shifts the meaning of every later pair in
// existing files.
const char* const kKeys[24] = {"@languagetavorin",
                               "@colorbackground",
                               "@colorselection",
                               "@colorreference",
                               "@minscale",
                               "@maxscale",
                               "@snapenabled",
                               "@snappoint",
                               "@snapendline",
                               "@snapmiddleline",
                               "@snapintersection",
                               "@snapcenter",
                               "@snapperpendicular",
                               "@snapgrid",
                               "@snaptolerance",
                               "@snapcolor",
                               "@snapsize",
                               "@showhelpnotifier",
                               "@showdistance",
                               "@showazimuth",
                               "@optionmoveafterpaste",
                               "@optionconfirmdelete",
                               "@optionautomaticsave",
                               "@optiontimeautomaticsave"};

// Leaves target untouched when parsing fails or the number does not fit an int, which is how a
// default survives a bad value. The range test comes before the cast: 3000000000 is rejected
// rather than narrowed to some other number.
void ReadInt(std::string_view text, int& target) {
  if (auto v = ParseSignedInt(TrimBlanks(text)); v && *v >= INT32_MIN && *v <= INT32_MAX) target = static_cast<int>(*v);
}
void ReadReal(std::string_view text, double& target) {
  if (auto v = ParseReal(TrimBlanks(text))) target = *v;
}

}  // namespace

Settings ReadSettingsFile(const std::string& path) {
  Settings s;
  LineReader in;
  if (!in.Open(path)) return s;
  for (int pair = 1; pair <= 24; ++pair) {
    std::string_view key, value;
    // A key line without a value line also ends the loop, so a file of 11 lines fills pairs 1 to 5
    // and ignores the lone eleventh line.
    if (!in.Next(key) || !in.Next(value)) break;  // the rest keep their defaults
    const std::string text(value);
    // The pair number alone selects the field; key is read just to step past its line. Numbers are
    // trimmed before parsing, while text fields take the value line as LineReader delivers it.
    switch (pair) {
      case 1: s.Language = text; break;
      case 2: ReadInt(text, s.BackgroundColor); break;
      case 3: ReadInt(text, s.SelectionColor); break;
      case 4: ReadInt(text, s.ReferenceColor); break;
      case 5: ReadReal(text, s.ZoomMinimum); break;
      case 6: ReadReal(text, s.ZoomMaximum); break;
      case 7: s.SnapEnabled = text; break;
      case 8: s.SnapPoint = text; break;
      case 9: s.SnapEndline = text; break;
      case 10: s.SnapMiddleline = text; break;
      case 11: s.SnapIntersection = text; break;
      case 12: s.SnapCenter = text; break;
      case 13: s.SnapPerpendicular = text; break;
      case 14: s.SnapGrid = text; break;
      case 15: ReadReal(text, s.SnapTolerance); break;
      case 16: ReadInt(text, s.SnapColor); break;
      case 17: ReadInt(text, s.SnapSize); break;
      // Unlike an unreadable number, unexpected text here does not keep the default: "on" or an
      // empty line makes the switch false even though ShowNotification starts as true.
      case 18: s.ShowNotification = text == "yes"; break;
      case 19: s.ShowDistance = text == "yes"; break;
      case 20: s.ShowAzimuth = text == "yes"; break;
      case 21: s.MoveAfterPaste = text == "yes"; break;
      case 22: s.ConfirmDelete = text == "yes"; break;
      case 23: s.AutomaticSave = text == "yes"; break;
      case 24: ReadInt(text, s.AutomaticSaveMinutes); break;
    }
  }
  return s;
}

WriteResult WriteSettingsFile(const std::string& path, const Settings& s) {
  AtomicTextWriter out;
  if (!out.Open(path)) return WriteResult{false, out.Error()};
  auto yesNo = [](bool b) { return b ? "yes" : "no"; };
  // Free text passes through WithoutLineBreaks because one extra line would shift every following
  // pair for the positional reader. Reals avoid std::to_string, whose six decimals would turn the
  // default ZoomMinimum of 0.0000001 into 0.000000.
  const std::string values[24] = {WithoutLineBreaks(s.Language),
                                  std::to_string(s.BackgroundColor),
                                  std::to_string(s.SelectionColor),
                                  std::to_string(s.ReferenceColor),
                                  FormatFixed(s.ZoomMinimum, 16),
                                  FormatFixed(s.ZoomMaximum, 16),
                                  WithoutLineBreaks(s.SnapEnabled),
                                  WithoutLineBreaks(s.SnapPoint),
                                  WithoutLineBreaks(s.SnapEndline),
                                  WithoutLineBreaks(s.SnapMiddleline),
                                  WithoutLineBreaks(s.SnapIntersection),
                                  WithoutLineBreaks(s.SnapCenter),
                                  WithoutLineBreaks(s.SnapPerpendicular),
                                  WithoutLineBreaks(s.SnapGrid),
                                  FormatFixed(s.SnapTolerance, 16),
                                  std::to_string(s.SnapColor),
                                  std::to_string(s.SnapSize),
                                  yesNo(s.ShowNotification),
                                  yesNo(s.ShowDistance),
                                  yesNo(s.ShowAzimuth),
                                  yesNo(s.MoveAfterPaste),
                                  yesNo(s.ConfirmDelete),
                                  yesNo(s.AutomaticSave),
                                  std::to_string(s.AutomaticSaveMinutes)};
  for (int i = 0; i < 24; ++i) {
    out.Line(kKeys[i]);
    out.Line(values[i]);
  }
  // The results of the Line calls are not looked at, so Commit is the point where a failed write
  // becomes a failed WriteResult.
  if (!out.Commit()) return WriteResult{false, out.Error()};
  return WriteResult{true, {}};
}

MoreOptions ReadOptionsFile(const std::string& path) {
  MoreOptions o;
  LineReader in;
  if (!in.Open(path)) return o;
  std::string_view key, value;
  // Pairs may come in any order and unknown keys are passed over. If a key occurs twice the later
  // pair wins, and a last key without a value is dropped.
  while (in.Next(key) && in.Next(value)) {
    if (TrimBlanks(key) == "@showlatitudelongitude") o.ShowLatitudeLongitude = TrimBlanks(value) == "yes";
  }
  return o;
}

WriteResult WriteOptionsFile(const std::string& path, const MoreOptions& o) {
  AtomicTextWriter out;
  if (!out.Open(path)) return WriteResult{false, out.Error()};
  out.Line("@showlatitudelongitude");
  out.Line(o.ShowLatitudeLongitude ? "yes" : "no");
  if (!out.Commit()) return WriteResult{false, out.Error()};
  return WriteResult{true, {}};
}

}  // namespace tavorin
