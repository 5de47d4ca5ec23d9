#pragma once
// Survey measurement: azimuths (north 0, clockwise) in the project's angle
// unit, distances, polygon areas and angles, and their formatting with the
// project's precisions.

#include <string>

#include "engine/model/records.h"

namespace tavorin {

class Drawing;

double AzimuthRadians(double x1, double y1, double x2, double y2);
double AzimuthDegrees(double x1, double y1, double x2, double y2);
double AzimuthGrades(double x1, double y1, double x2, double y2);
// In the plan's AngleUnit ("degre", "grade", "radian"); 0 for any other unit.
double AzimuthInUnit(const TCadPlan& plan, double x1, double y1, double x2, double y2);
// The full circle of the plan's angle unit (400, 360, 2 pi), 0 for an unknown unit.
double FullCircle(const TCadPlan& plan);
// Converts an angle in degrees to the plan's angle unit.
double DegreesToUnit(const TCadPlan& plan, double degrees);

// Horizontal distance; 0 unless DistanceUnit is "meter".
double Distance2D(const TCadPlan& plan, double x1, double y1, double x2, double y2);
double Distance3D(double x1, double y1, double z1, double x2, double y2, double z2);

// Line measures; all 0 for a line whose second point is not set.
double LineAzimuthRadians(const TCadLine& line);
double LineAzimuthDegrees(const TCadLine& line);
double LineAzimuthGrades(const TCadLine& line);
double LineAzimuthInUnit(const TCadPlan& plan, const TCadLine& line);
double LineLength2D(const TCadPlan& plan, const TCadLine& line);

// Polygon measures. Segment i runs from vertex i to i+1; index VertexCount is
// the closing segment from the last vertex back to the first.
double PolygonArea(const TCadPolygon& polygon);
double SegmentLength(const TCadPlan& plan, const TCadPolygon& polygon, unsigned i);
double SegmentAzimuth(const TCadPlan& plan, const TCadPolygon& polygon, unsigned i);
double VertexAngle(const TCadPlan& plan, const TCadPolygon& polygon, unsigned i);
// Perimeter (open polyline: its segments; closed polygon: plus the closing segment).
double PolygonPerimeter(const TCadPlan& plan, const TCadPolygon& polygon);

std::string FormatCoordinate(const TCadPlan& plan, double value);
std::string FormatAngle(const TCadPlan& plan, double value);

// The report of the info command; lines separated by a single CR.
std::string ProjectInformationReport(const Drawing& drawing);

}  // namespace tavorin
