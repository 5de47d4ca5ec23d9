/*
 * Computes azimuths, lengths, areas and vertex angles from plain coordinates and turns results
 * into text. The angle of two points comes from AzimuthRadians; the degree and grade versions
 * scale its result, and AzimuthInUnit picks one of the three by the plan's AngleUnit. Segment
 * measures first resolve an index to two vertices through SegmentEnds, then use the same point
 * functions as lines do. No state is kept between calls. A measure that cannot be taken comes back
 * as 0, which is also a valid result such as due north, so callers that must tell them apart have
 * to check the input themselves.
 */
#include "engine/model/measure.h"

#include <cmath>

#include "engine/model/drawing.h"
#include "engine/model/numbers.h"

namespace tavorin {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double AzimuthRadians(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  if (dx == 0 && dy == 0) return 0;
  // The acute angle from the north-south axis, 0 to pi/2; the signs of dx and dy then place it in
  // a quadrant. Due east gives t = pi/2 and takes the second branch: pi - pi/2 = pi/2. Due west
  // takes the last: 2 pi - pi/2 = 3 pi/2.
  const double t = std::atan2(std::fabs(dx), std::fabs(dy));
  double a;
  if (dx >= 0 && dy > 0) a = t;
  else if (dx > 0 && dy <= 0) a = kPi - t;
  else if (dx <= 0 && dy < 0) a = kPi + t;
  else a = 2 * kPi - t;
  // For a direction a hair west of north, t is so small that 2 pi - t rounds to 2 pi; this keeps
  // the result below the full circle.
  if (a >= 2 * kPi) a -= 2 * kPi;
  return a;
}

double AzimuthDegrees(double x1, double y1, double x2, double y2) {
  double a = AzimuthRadians(x1, y1, x2, y2) * 180.0 / kPi;
  // Scaling can round an angle just under 2 pi up to exactly 360, which must read as north.
  return a == 360.0 ? 0.0 : a;
}

double AzimuthGrades(double x1, double y1, double x2, double y2) {
  double a = AzimuthRadians(x1, y1, x2, y2) * 200.0 / kPi;
  return a == 400.0 ? 0.0 : a;
}

double AzimuthInUnit(const TCadPlan& plan, double x1, double y1, double x2, double y2) {
  if (plan.AngleUnit == "radian") return AzimuthRadians(x1, y1, x2, y2);
  if (plan.AngleUnit == "degre") return AzimuthDegrees(x1, y1, x2, y2);
  if (plan.AngleUnit == "grade") return AzimuthGrades(x1, y1, x2, y2);
  return 0;
}

double FullCircle(const TCadPlan& plan) {
  if (plan.AngleUnit == "radian") return 2 * kPi;
  if (plan.AngleUnit == "degre") return 360;
  if (plan.AngleUnit == "grade") return 400;
  return 0;
}

double DegreesToUnit(const TCadPlan& plan, double degrees) {
  if (plan.AngleUnit == "radian") return degrees * kPi / 180.0;
  if (plan.AngleUnit == "degre") return degrees;
  // 90 degrees become 90 * 200 / 180 = 100 grades.
  if (plan.AngleUnit == "grade") return degrees * 200.0 / 180.0;
  return 0;
}

double Distance2D(const TCadPlan& plan, double x1, double y1, double x2, double y2) {
  // Segment lengths, perimeters and line lengths pass through here, so another unit makes them all
  // 0; Distance3D takes no plan and has no such check.
  if (plan.DistanceUnit != "meter") return 0;
  return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

double Distance3D(double x1, double y1, double z1, double x2, double y2, double z2) {
  return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1));
}

double LineAzimuthRadians(const TCadLine& l) { return l.Complete() ? AzimuthRadians(l.X1, l.Y1, l.X2, l.Y2) : 0; }
double LineAzimuthDegrees(const TCadLine& l) { return l.Complete() ? AzimuthDegrees(l.X1, l.Y1, l.X2, l.Y2) : 0; }
double LineAzimuthGrades(const TCadLine& l) { return l.Complete() ? AzimuthGrades(l.X1, l.Y1, l.X2, l.Y2) : 0; }
double LineAzimuthInUnit(const TCadPlan& plan, const TCadLine& l) {
  return l.Complete() ? AzimuthInUnit(plan, l.X1, l.Y1, l.X2, l.Y2) : 0;
}
double LineLength2D(const TCadPlan& plan, const TCadLine& l) {
  return l.Complete() ? Distance2D(plan, l.X1, l.Y1, l.X2, l.Y2) : 0;
}

double PolygonArea(const TCadPolygon& p) {
  const unsigned n = p.VertexCount;
  if (n < 3) return 0;
  double sum = 0;
  for (unsigned k = 0; k < n; ++k) {
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at k = 0.
    const unsigned prev = (k + n - 1) % n, next = (k + 1) % n;
    sum += p.VertexX[k] * (p.VertexY[prev] - p.VertexY[next]);
  }
  // The sum is twice the area, its sign set by the vertex order. The square (0,0) (2,0) (2,2)
  // (0,2) sums to -8, so the area is 4.
  return std::fabs(sum) / 2;
}

namespace {
// The two vertex indices of segment i (the closing segment when i == n).
bool SegmentEnds(const TCadPolygon& p, unsigned i, unsigned& a, unsigned& b) {
  const unsigned n = p.VertexCount;
  if (n < 2 || i > n) return false;
  if (i >= n - 1) {
    // Index n - 1 names no segment: with 4 vertices, 0 to 2 are sides, 3 is refused and 4 closes.
    // On false, a and b stay unset.
    if (i != n) return false;
    a = n - 1;
    b = 0;
  } else {
    a = i;
    b = i + 1;
  }
  return true;
}
}  // namespace

double SegmentLength(const TCadPlan& plan, const TCadPolygon& p, unsigned i) {
  unsigned a, b;
  if (!SegmentEnds(p, i, a, b)) return 0;
  return Distance2D(plan, p.VertexX[a], p.VertexY[a], p.VertexX[b], p.VertexY[b]);
}

double SegmentAzimuth(const TCadPlan& plan, const TCadPolygon& p, unsigned i) {
  unsigned a, b;
  if (!SegmentEnds(p, i, a, b)) return 0;
  // Computed in degrees first, then converted.
  return DegreesToUnit(plan, AzimuthDegrees(p.VertexX[a], p.VertexY[a], p.VertexX[b], p.VertexY[b]));
}

double VertexAngle(const TCadPlan& plan, const TCadPolygon& p, unsigned i) {
  const unsigned n = p.VertexCount;
  if (n < 3 || i >= n) return 0;
  const unsigned prev = (i + n - 1) % n, next = (i + 1) % n;
  // The clockwise turn from the next vertex to the previous one: the inner angle when vertices run
  // clockwise, the outer one otherwise. With next due east (90 degrees) and previous due north
  // (0), -90 becomes 270.
  double angle = AzimuthInUnit(plan, p.VertexX[i], p.VertexY[i], p.VertexX[prev], p.VertexY[prev]) -
                 AzimuthInUnit(plan, p.VertexX[i], p.VertexY[i], p.VertexX[next], p.VertexY[next]);
  if (angle < 0) angle += FullCircle(plan);
  return angle;
}

double PolygonPerimeter(const TCadPlan& plan, const TCadPolygon& p) {
  const unsigned n = p.VertexCount;
  if (n < 2) return 0;
  double sum = 0;
  for (unsigned i = 0; i + 1 < n; ++i) sum += SegmentLength(plan, p, i);
  // The closing segment is asked for by index n, since SegmentEnds refuses n - 1.
  if (p.Closed) sum += SegmentLength(plan, p, n);
  return sum;
}

std::string FormatCoordinate(const TCadPlan& plan, double value) {
  // FormatFixed takes a negative precision as 0 and writes a non-finite value as zero.
  return FormatFixed(value, plan.CoordinatePrecision);
}

std::string FormatAngle(const TCadPlan& plan, double value) { return FormatFixed(value, plan.AnglePrecision); }

std::string ProjectInformationReport(const Drawing& drawing) {
  const TCadPlan& plan = drawing.CadPlan;
  const EntityCounts counts = drawing.CountNotDeleted();
  std::string r;
  r += "Units of project :\r";
  r += "Coordinate unit       :  " + plan.CoordinateUnit + "\r";
  r += "Distance    unit        :  " + plan.DistanceUnit + "\r";
  r += "Angle         unit        :  " + plan.AngleUnit + "\r";
  r += "Area           unit        :  " + plan.AreaUnit + "\r";
  r += "Volume      unit        :  " + plan.VolumeUnit + "\r";
  r += "\r";
  r += "Altitude of project  : " + FormatGeneral(plan.Altitude) + "\r";
  r += "\r";
  r += "Number of entities :\r";
  r += "Points         :  " + std::to_string(counts.Points) + "\r";
  r += "Lines           :  " + std::to_string(counts.Lines) + "\r";
  r += "Polygons    :  " + std::to_string(counts.Polygons) + "\r";
  r += "Circles         :  " + std::to_string(counts.Circles) + "\r";
  r += "Texts           :  " + std::to_string(counts.Texts);
  return r;
}

}  // namespace tavorin
