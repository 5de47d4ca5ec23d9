// The Text tab's buttons and controls, the Text menu's tools, the in-place
// text editor and the Labeling tab, as the session runs them.

#include <algorithm>

#include "engine/model/numbers.h"
#include "engine/session/session.h"

namespace tavorin {

namespace {

// A size text as the tab converts it; nothing when it is not a number.
std::optional<double> SizeOf(const std::string& text) { return ParseReal(TrimBlanks(text)); }

}  // namespace

// The command is switched first and the waiting text is built from the tab afterwards, so TempText
// is set up with the text command already started.
void Session::SBTextCreateClick() {
  StartCommand("text");
  BuildTempText();
}

// Turns the tab's state into temp.TempText. Blank content, an angle outside 0 to 360 or a size of
// 0 builds nothing and leaves an earlier TempText in place.
void Session::BuildTempText() {
  TextTabState& t = textTab;
  std::optional<double> size = SizeOf(t.SizeText);
  // Text such as "abc" or "-2" puts the default back into the tab and goes on with 1.0. A typed
  // "0" passes this test and stays in the tab, but fails the size test below.
  if (!size || *size < 0) {
    t.SizeText = kDefaultTextSize;
    size = 1.0;
  }
  // When the four flags yield no code, the previous TextStyleCode is kept.
  if (const std::optional<std::uint8_t> code = TextStyleCodeOf(t.Bold, t.Italic, t.Underline, t.StrikeOut))
    t.TextStyleCode = *code;
  // Trimmed only to test for emptiness; the text itself takes t.Content with its outer blanks.
  const std::string_view content = TrimBlanks(t.Content);
  if (!content.empty() && t.Angle >= 0 && t.Angle <= 360 && *size > 0) {
    TCadText text = drawing.NewText();
    text.X = text.Y = text.Z = 0;
    text.Angle = t.Angle;
    text.Text = t.Content;
    text.FontName = t.FontName;
    text.Size = *size;
    text.PenColor = properties.CurrentPenColor;
    text.FontStyle = t.TextStyleCode;
    text.FillColor = properties.CurrentFillColor;
    text.Filling = properties.CurrentFillStyle;
    text.FixedSize = t.FixedSize ? 1 : 0;
    TakeCurrentLayerFlags(text, drawing);
    temp.TempText = std::move(text);
  }
  ui_.RefreshTextPages();
}

// Resets the tab but saves what was typed in Content across the reset.
void Session::SBTextDefaultClick() {
  TextTabState& t = textTab;
  const std::string content = t.Content;
  t = TextTabState{};
  t.Content = content;
  ui_.RefreshTextPages();
}

void Session::TextFontChanged(const std::string& fontName) {
  textTab.FontName = fontName;
  if (temp.TempText) temp.TempText->FontName = fontName;
}

// The tab keeps the raw text even when it is not a number, so unfinished typing is not replaced.
// The waiting text changes only for a size above zero.
void Session::TextSizeChanged(const std::string& sizeText) {
  textTab.SizeText = sizeText;
  if (const std::optional<double> size = SizeOf(sizeText); size && *size > 0 && temp.TempText)
    temp.TempText->Size = *size;
}

void Session::TextAngleChanged(double angle) {
  textTab.Angle = angle;
  // Both ends count as valid. Another angle is remembered in the tab but does not reach the
  // waiting text.
  if (angle >= 0 && angle <= 360 && temp.TempText) temp.TempText->Angle = angle;
}

void Session::TextFixedSizeChanged(bool fixed) {
  textTab.FixedSize = fixed;
  if (temp.TempText) temp.TempText->FixedSize = fixed ? 1 : 0;
}

void Session::TextStyleButton(char button) {
  TextTabState& t = textTab;
  switch (button) {
    case 'n':
      t.Bold = t.Italic = t.Underline = t.StrikeOut = false;
      if (temp.TempText) temp.TempText->FontStyle = 0;
      break;
    case 'B': t.Bold = !t.Bold; break;
    case 'i': t.Italic = !t.Italic; break;
    case 'S': t.Underline = !t.Underline; break;
    case 'U': t.StrikeOut = !t.StrikeOut; break;
    // An unknown button changes nothing, so the pages need no refresh.
    default: return;
  }
  ui_.RefreshTextPages();
}

// Tool names are looked up by the enum's value, so their order must follow TextTool. The selected
// texts are recorded whole before a tool runs, because the tools work directly on the drawing.
void Session::TextToolClick(TextTool tool) {
  static const char* const kToolNames[] = {"align texts left", "align texts right", "minimum text size",
                                           "maximum text size", "space texts"};
  EditStep step(*this, kToolNames[static_cast<int>(tool)]);
  step.Record(Aspect::Whole, Among::Selected, EditStep::kTexts);
  step.Rename(std::string(kToolNames[static_cast<int>(tool)]) + " (" + EntitiesText(step.Recorded()) + ")");
  bool changed = false;
  switch (tool) {
    case TextTool::Left: changed = AlignTextsLeft(drawing); break;
    case TextTool::Right: changed = AlignTextsRight(drawing); break;
    case TextTool::MinimumSize: changed = SetTextsMinimumSize(drawing); break;
    case TextTool::MaximumSize: changed = SetTextsMaximumSize(drawing); break;
    case TextTool::YSpacing: changed = SpaceTextsY(drawing, textTab.Spacing); break;
  }
  step.Changed(changed);
  if (!changed) return;
  // Sizes and positions may have changed, so the text geometry is updated before the redraw. It
  // needs a canvas and is skipped when there is none.
  if (canvas_) UpdateAllTextGeometry(drawing, *canvas_);
  RedrawDrawing(true);
  UpdateProperties();
}

// Takes the properties of the single selected text as a template for ApplyTextCopyToSelection. The
// values are copied, so later edits of the source text do not alter the template.
void Session::SBTextCopyPropertiesClick() {
  TextTabState& t = textTab;
  t.Copied.Groups = t.CopyGroups;
  const std::uint32_t slot = OnlySelectedText(drawing);
  if (!slot) {
    // With no text or several selected, a copy mode left on from before is ended too, so an old
    // template is not applied by mistake.
    t.TextCopyMode = false;
    ui_.ShowMessage("Select one (01) text entity", "Copy properties");
    return;
  }
  const TCadText& source = drawing.CadTexts[slot];
  t.TextCopyMode = true;
  t.Copied.FontName = source.FontName;
  t.Copied.FontStyle = source.FontStyle;
  t.Copied.Size = source.Size;
  t.Copied.PenColor = source.PenColor;
  t.Copied.Angle = source.Angle;
  t.Copied.Filling = source.Filling;
  t.Copied.FillColor = source.FillColor;
}

// Applies the template to the hovered text or to all selected ones, and does nothing outside copy
// mode. Each branch records the old state before writing.
void Session::ApplyTextCopyToSelection(bool onlyHovered) {
  if (!textTab.TextCopyMode) return;
  EditStep step(*this, "copy text properties");
  bool any = false;
  if (onlyHovered) {
    // The hover state holds only a kind and an index, so the text's existence is checked before it
    // is used.
    if (interaction.Hover.HoverKind == "text" && drawing.CadTexts.Exists(interaction.Hover.HoverIndex)) {
      step.RecordText(interaction.Hover.HoverIndex);
      ApplyCopiedTextProperties(textTab.Copied, drawing.CadTexts[interaction.Hover.HoverIndex]);
      any = true;
    }
  } else {
    step.Record(Aspect::Whole, Among::Selected, EditStep::kTexts);
    drawing.CadTexts.ForEach([&](TCadText& t) {
      if (!CountsAsSelected(t)) return;
      ApplyCopiedTextProperties(textTab.Copied, t);
      any = true;
    });
  }
  step.Changed(any);
  if (!any) return;
  step.Rename("copy text properties to " + EntitiesText(step.Recorded()));
  if (canvas_) UpdateAllTextGeometry(drawing, *canvas_);
  RedrawDrawing(true);
}

// Opens the editor only in the select command and over an existing text.
void Session::OpenChangeText(std::int32_t editHeight) {
  const HoverState& h = interaction.Hover;
  if (command.CurrentCommand != "select" || h.HoverKind != "text" || !drawing.CadTexts.Exists(h.HoverIndex)) return;
  changeText.Shown = true;
  changeText.Text = drawing.CadTexts.Display(h.HoverIndex).Text;
  // The editor is set off from the mouse. At (100, 50) with an edit height of 24, Left is 120 and
  // Top is 50 + 24 + 20 = 94.
  changeText.Left = mouse.MouseCanvasX + 20;
  changeText.Top = mouse.MouseCanvasY + editHeight + 20;
  ui_.RefreshChangeText();
}

// Repeats the checks made on opening, because the command or the hovered text may have changed
// since. Whether or not the text is stored, the editor closes.
void Session::ChangeTextEnter(const std::string& text) {
  const HoverState& h = interaction.Hover;
  if (changeText.Shown && command.CurrentCommand == "select" && h.HoverKind == "text" &&
      drawing.CadTexts.Exists(h.HoverIndex)) {
    EditStep step(*this, "edit text");
    // Recorded before the next line overwrites the old text.
    step.RecordText(h.HoverIndex).Changed(true);
    drawing.CadTexts[h.HoverIndex].Text = text;
    drawing.DrawingModified = true;
    if (canvas_) UpdateAllTextGeometry(drawing, *canvas_);
    RedrawDrawing(true);
    UpdateProperties();
  }
  HideChangeText();
}

void Session::HideChangeText() {
  // Lets callers such as ResetTextPages hide the editor without asking whether it is open.
  if (!changeText.Shown) return;
  changeText = ChangeTextState{};
  ui_.RefreshChangeText();
}

void Session::ResetTextPages() {
  textTab = TextTabState{};
  labelingTab = LabelingTabState{};
  HideChangeText();
  ui_.RefreshTextPages();
}

// ---------------------------------------------------------------- labeling

void Session::LabelingKindChanged(const std::string& kind) {
  // A kind without label types is unknown here and leaves the tab as it was.
  if (LabelTypes(kind).empty()) return;
  labelingTab.Kind = kind;
  // The earlier type may not exist for the new kind, so it falls back to that kind's default.
  labelingTab.Type = DefaultLabelType(kind);
  ui_.RefreshTextPages();
}

void Session::SBLabelingDefaultClick() {
  labelingTab = LabelingTabState{};
  ui_.RefreshTextPages();
}

// Labels the selected entities of the kind chosen in the tab. The style is gathered from the text
// tab, the current properties and the labeling tab, so labels look like texts created now.
void Session::SBLabelingAddClick() {
  drawing.DrawingModified = true;
  const std::optional<double> size = SizeOf(textTab.SizeText);
  if (!size) {
    ui_.ShowMessage("'" + std::string(TrimBlanks(textTab.SizeText)) + "' is not a valid size", "Labeling");
    return;
  }
  LabelStyle style;
  style.FontName = textTab.FontName;
  style.Size = *size;
  style.FontStyle = textTab.TextStyleCode;
  style.Angle = textTab.Angle;
  style.Spacing = textTab.Spacing;
  style.PenColor = properties.CurrentPenColor;
  style.FillColor = properties.CurrentFillColor;
  style.Filling = properties.CurrentFillStyle;
  style.SelectTexts = labelingTab.SelectTexts;
  style.DeselectEntities = labelingTab.DeselectEntities;
  const std::string& kind = labelingTab.Kind;
  // One step for the whole run: the labels and the selection it may change.
  EditStep step(*this, "label");
  // Must come before the labeling calls, since SelectTexts and DeselectEntities can change the
  // selection flags.
  step.Record(Aspect::Flags);
  std::uint32_t n = 0;
  const char* noun = "points";
  if (kind == "Point") {
    n = LabelPoints(drawing, labelingTab.Type, style);
  } else if (kind == "Line") {
    n = LabelLines(drawing, labelingTab.Type, style);
    noun = "lines";
  } else if (kind == "Polygon") {
    n = LabelPolygons(drawing, labelingTab.Type, style);
    noun = "polygons";
  } else if (kind == "Circle") {
    n = LabelCircles(drawing, labelingTab.Type, style);
    noun = "circles";
  }
  step.Rename("label " + std::to_string(n) + " " + noun);
  step.Changed(n > 0);
  // No labels means nothing to measure or redraw, and the noun set above tells the person which
  // kind was missing.
  if (n == 0) {
    ui_.ShowMessage(std::string("No selected ") + noun, "Labeling");
    return;
  }
  if (canvas_) UpdateAllTextGeometry(drawing, *canvas_);
  UpdateProperties();
  RedrawDrawing(true);
  ui_.ShowMessage("Add labels to " + std::to_string(n) + " " + noun, "Labeling");
}

void Session::LabelingMenuClick(const std::string& kind, const std::string& type) {
  // Goes first because it resets Type to the kind's default; the check below then replaces it only
  // with a type that belongs to the kind.
  LabelingKindChanged(kind);
  const std::vector<std::string> types = LabelTypes(kind);
  if (std::find(types.begin(), types.end(), type) != types.end()) labelingTab.Type = type;
  ui_.RefreshTextPages();
  SBLabelingAddClick();
}

}  // namespace tavorin
