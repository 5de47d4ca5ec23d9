/*
 * Gives each test its own session, built over a scripted UI and a temporary directory and started
 * before the test body runs. Typed lines go through the session's command line, and replies are
 * read back from the UI's memo. The entity helpers bypass commands and write straight to the
 * session's drawing.
 */
#pragma once
// A started session on a scripted UiPort, with helpers to type lines on the
// command line and to put entities in the drawing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/session/session.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace tavorin::test {

class SessionTest : public ::testing::Test {
 protected:
  // A derived fixture that overrides this must call it first, or its session is never started.
  void SetUp() override { session.FormCreate(); }

  // Enter on the command line with each line in turn.
  void Type(std::initializer_list<std::string> lines) {
    for (const std::string& l : lines) session.CommandLineEnter(l);
  }
  // The memo lines appended from now on.
  std::size_t Mark() const { return ui.Memo.size(); }
  std::vector<std::string> Since(std::size_t mark) const {
    // The mark must not exceed the memo's current size. With a mark of 3 and five lines, this
    // copies the lines at 3 and 4.
    return std::vector<std::string>(ui.Memo.begin() + static_cast<std::ptrdiff_t>(mark), ui.Memo.end());
  }
  // Sets only the drawing coordinates; the mouse's canvas pixel keeps its old value.
  void MouseAt(double x, double y) {
    session.mouse.MouseWorldX = x;
    session.mouse.MouseWorldY = y;
  }
  Drawing& D() { return session.drawing; }

  TCadPoint& AddPoint(double x, double y, bool selected = true) {
    TCadPoint p = D().NewPoint();
    p.X = x;
    p.Y = y;
    p.Selected = selected ? 1 : 0;
    // The returned reference is to the stored record, not the local, so a test can go on editing
    // it.
    return D().CadPoints[D().AddPoint(p)];
  }
  TCadLine& AddLine(double x1, double y1, double x2, double y2, bool selected = true) {
    TCadLine l = D().NewLine();
    l.X1 = x1;
    l.Y1 = y1;
    l.X2 = x2;
    l.Y2 = y2;
    l.Selected = selected ? 1 : 0;
    return D().CadLines[D().AddLine(l)];
  }
  TCadPolygon& AddPolygon(std::vector<std::pair<double, double>> vertices, bool closed, bool selected = true) {
    TCadPolygon p = D().NewPolygon();
    for (auto [x, y] : vertices) p.AddVertex(x, y, 0);
    p.Closed = closed ? 1 : 0;
    p.Selected = selected ? 1 : 0;
    return D().CadPolygons[D().AddPolygon(p)];
  }
  TCadCircle& AddCircle(double x, double y, double r, bool selected = true) {
    TCadCircle c = D().NewCircle();
    c.X = x;
    c.Y = y;
    c.Radius = r;
    c.Selected = selected ? 1 : 0;
    return D().CadCircles[D().AddCircle(c)];
  }
  TCadText& AddText(double x, double y, bool selected = true) {
    TCadText t = D().NewText();
    t.X = x;
    t.Y = y;
    t.Text = "T";
    t.Selected = selected ? 1 : 0;
    return D().CadTexts[D().AddText(t)];
  }

  // Declared before the session because its initializer uses both; the session is also destroyed
  // first.
  TempDir dir;
  ScriptedUi ui;
  Session session{ui, dir.Path().string()};
};

}  // namespace tavorin::test
