/*
 * Holds the measuring functions to values worked out by hand. The plan's unit strings steer them:
 * the angle unit sets the scale of an azimuth, and an unsupported distance unit turns planar
 * lengths into 0, while the 3D distance and the polygon area take no plan at all. Azimuths run
 * clockwise from north (+Y), with 400 grades to the circle. The same square in both windings
 * separates results that depend on vertex order from those that don't.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/model/drawing.h"
#include "engine/model/measure.h"

namespace tavorin {
namespace {

TCadPlan PlanWith(const char* angleUnit) {
  TCadPlan p;
  p.AngleUnit = angleUnit;
  return p;
}

TEST(Measure, AzimuthQuadrants) {
  struct Case { double x2, y2, grades; };
  // Offset (-1, 1) points north-west: 315 degrees, or 315 / 0.9 = 350 grades. Coincident points
  // have no direction and must give 0.
  const Case cases[] = {{0, 5, 0}, {5, 0, 100}, {0, -5, 200}, {-5, 0, 300}, {-1, 1, 350}, {1, 1, 50}, {0, 0, 0}};
  for (const Case& c : cases) EXPECT_NEAR(AzimuthGrades(0, 0, c.x2, c.y2), c.grades, 1e-12) << c.x2 << "," << c.y2;
  EXPECT_DOUBLE_EQ(AzimuthRadians(0, 0, 1, 1), M_PI / 4);
  const TCadPlan degrees = PlanWith("degre");
  EXPECT_EQ(FormatAngle(degrees, AzimuthInUnit(degrees, 0, 0, 1, 1)), "45.0000");
  const TCadPlan grades = PlanWith("grade");
  EXPECT_EQ(FormatAngle(grades, AzimuthInUnit(grades, 0, 0, 1, 1)), "50.0000");
  EXPECT_EQ(AzimuthInUnit(PlanWith("Grade"), 0, 0, 1, 1), 0);  // units compare exactly
  // Just west of north stays below the full circle.
  EXPECT_LT(AzimuthGrades(0, 0, -1e-12, 1), 400);
}

TEST(Measure, DistancesAreGatedByTheUnit) {
  TCadPlan plan;
  EXPECT_DOUBLE_EQ(Distance2D(plan, 0, 0, 3, 4), 5);
  EXPECT_DOUBLE_EQ(Distance3D(0, 0, 0, 2, 3, 6), 7);
  plan.DistanceUnit = "feet";
  EXPECT_EQ(Distance2D(plan, 0, 0, 3, 4), 0);
  EXPECT_DOUBLE_EQ(Distance3D(0, 0, 0, 2, 3, 6), 7);
  TCadPolygon p;
  p.AddVertex(0, 0, 0);
  p.AddVertex(3, 4, 0);
  EXPECT_EQ(SegmentLength(plan, p, 0), 0);
  EXPECT_EQ(FormatCoordinate(plan, SegmentLength(plan, p, 0)), "0.000");
}

TCadPolygon Square(bool clockwise) {
  TCadPolygon p;
  if (clockwise) {
    p.AddVertex(0, 0, 0); p.AddVertex(0, 10, 0); p.AddVertex(10, 10, 0); p.AddVertex(10, 0, 0);
  } else {
    p.AddVertex(0, 0, 0); p.AddVertex(10, 0, 0); p.AddVertex(10, 10, 0); p.AddVertex(0, 10, 0);
  }
  return p;
}

TEST(Measure, PolygonAreaAnglesAndSegments) {
  const TCadPlan plan;
  EXPECT_DOUBLE_EQ(PolygonArea(Square(true)), 100);
  EXPECT_DOUBLE_EQ(PolygonArea(Square(false)), 100);
  TCadPolygon two;
  two.AddVertex(0, 0, 0);
  two.AddVertex(1, 1, 0);
  EXPECT_EQ(PolygonArea(two), 0);
  EXPECT_EQ(VertexAngle(plan, two, 0), 0);
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_NEAR(VertexAngle(plan, Square(true), i), 100, 1e-9) << i;
    // Vertex angles follow the winding: the clockwise square gives its inner 100 grades, the
    // reversed one the outer 400 - 100 = 300.
    EXPECT_NEAR(VertexAngle(plan, Square(false), i), 300, 1e-9) << i;
  }
  const TCadPolygon sq = Square(true);
  EXPECT_DOUBLE_EQ(SegmentLength(plan, sq, 0), 10);
  EXPECT_NEAR(SegmentAzimuth(plan, sq, 1), 100, 1e-12);   // east
  EXPECT_NEAR(SegmentAzimuth(plan, sq, 4), 300, 1e-12);   // closing segment (10,0)->(0,0) runs west
  EXPECT_DOUBLE_EQ(SegmentLength(plan, sq, 4), 10);
  // With n = 4 the closing side has index n, not n - 1, so a loop over 0 to n - 1 misses it and
  // gets a 0 at index 3.
  EXPECT_EQ(SegmentLength(plan, sq, 3), 0);  // index n-1 is never a segment
}

TEST(Measure, ProjectInformationReport) {
  Drawing d;
  d.AddFirstLayer();
  d.CadPlan.Altitude = 12.5;
  d.AddPoint(d.NewPoint());
  const std::string r = ProjectInformationReport(d);
  // The whole text is compared, so column padding, the lone \r separators and the lack of one
  // after the last line all count. The layer added above appears in no total.
  EXPECT_EQ(r,
            "Units of project :\r"
            "Coordinate unit       :  meter\r"
            "Distance    unit        :  meter\r"
            "Angle         unit        :  grade\r"
            "Area           unit        :  meter2\r"
            "Volume      unit        :  meter3\r"
            "\r"
            "Altitude of project  : 12.5\r"
            "\r"
            "Number of entities :\r"
            "Points         :  1\r"
            "Lines           :  0\r"
            "Polygons    :  0\r"
            "Circles         :  0\r"
            "Texts           :  0");
}

}  // namespace
}  // namespace tavorin
