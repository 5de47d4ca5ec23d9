#pragma once
// A small survey job in UTM zone 33N (central Europe): points with names,
// codes, comments and heights, a line, an open polyline, polygons drawn both
// ways round, a rectangle, a circle and texts, on two layers. The exchange
// tests export it with and without a coordinate system.

#include "engine/model/drawing.h"

namespace tavorin::test {

inline constexpr double kSurveyEast = 412345.678, kSurveyNorth = 5812345.432;

inline Drawing SurveyFixture() {
  Drawing d;
  d.AddFirstLayer();
  const double e = kSurveyEast, n = kSurveyNorth;
  const struct {
    const char* Name;
    const char* Code;
    const char* Comment;
    double X, Y, Z;
  } points[] = {
      {"P1", "BM", "bench mark", e, n, 34.567},
      {"P2", "FENCE", "corner & post", e + 120.25, n + 35.5, 35.125},
      {"P3", "TREE", "", e - 80.5, n + 210.75, 33.0},
      {"P\xc3\xa4\"4", "", "line \"quoted\"", e + 400, n - 300, 0},
  };
  for (const auto& p : points) {
    TCadPoint point = d.NewPoint();
    point.Name = p.Name;
    point.Code = p.Code;
    point.Comment = p.Comment;
    point.X = p.X;
    point.Y = p.Y;
    point.Z = p.Z;
    d.AddPoint(point);
  }
  TCadLine line = d.NewLine();
  line.X1 = e, line.Y1 = n, line.X2 = e + 120.25, line.Y2 = n + 35.5;
  d.AddLine(line);
  TCadPolygon polyline = d.NewPolygon();
  polyline.AddVertex(e, n, 1);
  polyline.AddVertex(e + 50, n + 10, 2);
  polyline.AddVertex(e + 60, n + 70, 3);
  d.AddPolygon(polyline);
  // Counter-clockwise in the grid.
  TCadPolygon ccw = d.NewPolygon();
  ccw.AddVertex(e + 200, n + 200, 0);
  ccw.AddVertex(e + 300, n + 200, 0);
  ccw.AddVertex(e + 300, n + 260, 0);
  ccw.AddVertex(e + 200, n + 260, 0);
  ccw.Closed = 1;
  d.AddPolygon(ccw);
  // Clockwise, with its first vertex repeated at the end.
  TCadPolygon cw = d.NewPolygon();
  cw.AddVertex(e - 100, n - 100, 0);
  cw.AddVertex(e - 100, n - 40, 0);
  cw.AddVertex(e - 20, n - 60, 0);
  cw.AddVertex(e - 100, n - 100, 0);
  cw.Closed = 1;
  d.AddPolygon(cw);
  TCadCircle circle = d.NewCircle();
  circle.X = e + 500, circle.Y = n + 500, circle.Z = 12, circle.Radius = 25;
  d.AddCircle(circle);
  TCadText text = d.NewText();
  text.X = e + 10, text.Y = n + 20, text.Size = 2.5, text.Text = "Lot 7 <north>";
  d.AddText(text);
  return d;
}

}  // namespace tavorin::test
