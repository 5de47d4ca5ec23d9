/*
 * Runs a script file against the session's drawing as one edit step and shows its new entities
 * while it runs. The script's messages and questions go through the window, and each entity it
 * reports is drawn on the canvas by a callback. However the run ends, or if no file is chosen, the
 * session returns to its select command.
 */
#include "engine/session/script_command.h"

#include "engine/script/script_host.h"
#include "engine/session/session.h"

namespace tavorin {

namespace {

// Scripts talk to the person through the window's message and input boxes.
class UiScriptIo : public ScriptIo {
 public:
  // Keeps a reference, so the window port has to outlive this object.
  explicit UiScriptIo(UiPort& ui) : ui_(ui) {}
  void ShowText(const std::string& message) override { ui_.ShowMessage(message, ""); }
  std::optional<std::string> InputText(const std::string& prompt) override { return ui_.InputText("", prompt, ""); }

 private:
  UiPort& ui_;
};

}  // namespace

void LoadScriptCommand(Session& session, std::optional<std::string> path) {
  UiPort& ui = session.Ui();
  if (!path) path = ui.ChooseOpenFile(FileDialogRequest{"Open Tavorin Script", "Tavorin Script|*.tvs", ".tvs", ""});
  if (path) {
    session.EnsureCanvasCaches();
    // The run is one step, whatever it appends.
    EditStep step(session, "script " + *path);
    // Set before the run, so a script that stops halfway still leaves the drawing marked as
    // modified.
    session.drawing.DrawingModified = true;
    session.drawing.DefaultFillColor = session.settings.BackgroundColor;
    UiScriptIo io(ui);
    ScriptRunOptions options;
    // Without a canvas no callback is set, and the script still runs and adds its entities.
    Canvas* canvas = session.DrawingCanvas();
    options.canvas = session.Mapping();
    // Each new entity is drawn at once on the drawing bitmap.
    if (canvas) {
      options.entityAdded = [&session, canvas](ScriptEntityKind kind, std::uint32_t slot) {
        Drawing& d = session.drawing;
        // Built anew for each entity, so it follows the plan as it stands at that moment.
        const DrawContext context = MakeDrawContext(d.CadPlan, *canvas, session.Rendering());
        switch (kind) {
          case ScriptEntityKind::Point: Draw(d.CadPoints[slot], *canvas, context); break;
          case ScriptEntityKind::Line: Draw(d.CadLines[slot], *canvas, context); break;
          case ScriptEntityKind::Polygon: {
            TCadPolygon& p = d.CadPolygons[slot];
            // The canvas cache is filled before the polygon is drawn, as it is new and has not
            // been through a full redraw.
            FillCanvasCache(p, session.Mapping());
            Draw(p, *canvas, context);
            break;
          }
          case ScriptEntityKind::Text:
            UpdateTextGeometry(d.CadTexts[slot], *canvas, context);
            Draw(d.CadTexts[slot], *canvas, context);
            break;
        }
      };
    }
    const ScriptRunResult result = LoadAndRunScript(*path, session.drawing, io, options);
    if (!result.ok) {
      // A failed run without a message ends quietly, with no empty box.
      const std::string message = result.FirstMessage();
      if (!message.empty()) ui.ShowMessage(message, "Script");
    }
    ui.Repaint();
  }
  // The edit step ended with the block above, so selecting is not part of it.
  session.MISelectClick();
}

}  // namespace tavorin
