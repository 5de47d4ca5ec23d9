#pragma once
// The records of a drawing: five entity kinds, layers, bookmarks and the
// project record. Plain values with no virtual functions; the drawing file
// is a field-by-field image of them, so the order of the file is documented
// by the writer, not by the member order here (members are packed for memory).

#include <cstdint>
#include <string>
#include <vector>

namespace tavorin {

// 0x00BBGGRR: red in the low byte, blue in the high byte (0x0000FF is red).
using Color = std::int32_t;

inline constexpr Color kWhite = 0xFFFFFF;
inline constexpr double kDefaultThickness = 0.0001;

// Line styles.
enum LineStyle : std::uint8_t { StyleSolid = 0, StyleDash, StyleDot, StyleDashDot, StyleDashDotDot };
inline constexpr int kLineStyleCount = 5;
// Fill patterns; 0 draws no fill, 1 a solid fill, 2..7 hatches.
enum Filling : std::uint8_t {
  FillClear = 0,
  FillSolid,
  FillHorizontal,
  FillVertical,
  FillDiagonal1,
  FillDiagonal2,
  FillCross,
  FillDiagonalCross
};
inline constexpr int kFillingCount = 8;
// Point symbols.
enum PointSymbol : std::int32_t {
  SymbolDot = 0,
  SymbolCross,
  SymbolDiaCross,
  SymbolBox,
  SymbolCircle,
  SymbolTriangle,
  SymbolBoxCross,
  SymbolBoxDiaCross,
  SymbolCircleCross,
  SymbolCircleDiaCross,
  SymbolStar
};
inline constexpr int kPointSymbolCount = 11;
// Font styles: one index per allowed combination.
enum FontStyle : std::uint8_t {
  FontNone = 0,
  FontBold,
  FontItalic,
  FontUnderline,
  FontStrikeOut,
  FontBoldItalic,
  FontBoldUnderline,
  FontBoldStrikeOut,
  FontItalicUnderline,
  FontItalicStrikeOut,
  FontUnderlineStrikeOut
};
inline constexpr int kFontStyleCount = 11;

// Origin of a point.
enum PointNature : std::uint8_t { NatureCad = 0, NatureImported = 1, NatureGps = 2 };

// Names shown in lists, in index order.
extern const char* const kLineStyleNames[kLineStyleCount];
extern const char* const kFillingNames[kFillingCount];
extern const char* const kPointSymbolNames[kPointSymbolCount];
extern const char* const kFontStyleNames[kFontStyleCount];
extern const char* const kNatureNames[3];

struct FontStyleBits {
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};
FontStyleBits FontStyleBitsOf(int fontStyle);

struct TCadPlan {
  std::string Version = "0.3";
  std::string ProjectName;
  std::string ProjectDate;
  std::string ProjectComment;
  double Altitude = 0;
  double ViewOriginX = 0;
  double ViewOriginY = 0;
  double ViewReserved = 0;
  double ViewScale = 1.0;
  std::string CoordinateUnit = "meter";
  std::string DistanceUnit = "meter";
  std::string AngleUnit = "grade";
  std::string AreaUnit = "meter2";
  std::string VolumeUnit = "meter3";
  std::uint8_t CoordinatePrecision = 3;
  std::uint8_t AnglePrecision = 4;
  std::uint8_t ViewChanged = 0;  // transient
  // The full definition of the drawing's coordinate system, empty without
  // one. Kept in the .prj beside the drawing file rather than in it; here so
  // that choosing a system is taken back and redone like the project's units.
  std::string CoordinateSystemWkt;  // transient
};

struct TCadLayer {
  std::int32_t Id = 0;
  std::string Name;
  std::string Description;
  std::uint8_t UseZ = 0, Deleted = 0, Visible = 1, Selected = 0, Printable = 1;
  std::int32_t RowX = 0, RowY = 0;  // where the layers manager last drew the row; not saved
};

struct TCadBookmark {
  std::int32_t Id = 0;
  std::string Name;
  double ViewScale = 1.0;
  double ViewOriginX = 0;
  double ViewOriginY = 0;
  double ViewReserved = 0;
  std::uint8_t Deleted = 0;
};

struct TCadPoint {
  double X = 0, Y = 0, Z = 0;
  double Size = 1.0;
  double Thickness = kDefaultThickness;
  std::string Name;
  std::string Code;
  std::string Comment;
  std::int32_t LayerId = 0;
  std::uint32_t Id = 0;
  std::int32_t CanvasX = 0, CanvasY = 0, CanvasZ = 0;
  std::int32_t Symbol = 0;
  Color PenColor = kWhite;
  std::int32_t DeleteGeneration = 0;
  std::uint8_t Nature = 0;
  std::uint8_t Style = 0;
  std::uint8_t UseZ = 0, Deleted = 0, Visible = 1, Selected = 0, Printable = 1;
  std::uint8_t Hover = 0;

  void MoveBy(double dx, double dy, double dz) {
    X += dx;
    Y += dy;
    Z += dz;
  }
};

struct TCadLine {
  double X1 = 0, Y1 = 0, Z1 = 0;
  double X2 = 0.001, Y2 = 0.001, Z2 = 0;
  double Thickness = kDefaultThickness;
  std::int32_t LayerId = 0;
  std::uint32_t Id = 0;
  std::int32_t CanvasX1 = 0, CanvasY1 = 0, CanvasZ1 = 0;
  std::int32_t CanvasX2 = 0, CanvasY2 = 0, CanvasZ2 = 0;
  std::int32_t CanvasXM = 0, CanvasYM = 0, CanvasZM = 0;
  Color PenColor = kWhite;
  std::int32_t DeleteGeneration = 0;
  std::uint8_t Style = 0;
  std::uint8_t UseZ = 0, Deleted = 0, Visible = 1, Selected = 0, Printable = 1;
  std::uint8_t Stage = 2;  // 1 waits for the first point, 2 complete, 0 abandoned
  std::uint8_t Hover = 0;

  // Stage 1: sets the first point and completes the stage; stage 2: sets the second point.
  void SetNextPoint(double x, double y, double z);
  bool Complete() const { return Stage == 2; }
  double MidX() const { return Complete() ? (X1 + X2) / 2 : 0; }
  double MidY() const { return Complete() ? (Y1 + Y2) / 2 : 0; }
  double MidZ() const { return Complete() ? (Z1 + Z2) / 2 : 0; }
  double MinX() const { return Complete() ? (X1 < X2 ? X1 : X2) : 0; }
  double MaxX() const { return Complete() ? (X1 > X2 ? X1 : X2) : 0; }
  double MinY() const { return Complete() ? (Y1 < Y2 ? Y1 : Y2) : 0; }
  double MaxY() const { return Complete() ? (Y1 > Y2 ? Y1 : Y2) : 0; }
};

struct CanvasPoint {
  std::int32_t X = 0, Y = 0;
  bool operator==(const CanvasPoint&) const = default;
};

struct TCadPolygon {
  std::vector<double> VertexX, VertexY, VertexZ;
  std::vector<CanvasPoint> CanvasPoints;  // cache of the canvas vertices
  double Thickness = kDefaultThickness;
  std::int32_t LayerId = 0;
  std::uint32_t Id = 0;
  std::uint32_t VertexCount = 0;
  Color PenColor = kWhite;
  Color FillColor = 0;
  std::int32_t DeleteGeneration = 0;
  std::uint8_t Closed = 0;
  std::uint8_t Style = 0;
  std::uint8_t Filling = 0;
  std::uint8_t UseZ = 0, Deleted = 0, Visible = 1, Selected = 0, Printable = 1;
  std::uint8_t Hover = 0;

  void AddVertex(double x, double y, double z);
  // Room for `count` vertices in one allocation, for readers that know the
  // count before the vertices; a count above what any file line can back is
  // capped, so a damaged header cannot ask for gigabytes.
  void ReserveVertices(std::uint32_t count);
  // False (and no change) when fewer than two vertices remain.
  bool RemoveLastVertex();
  double FirstX() const { return VertexCount > 0 ? VertexX[0] : 0; }
  double FirstY() const { return VertexCount > 0 ? VertexY[0] : 0; }
  double FirstZ() const { return VertexCount > 0 ? VertexZ[0] : 0; }
  double LastX() const { return VertexCount > 0 ? VertexX[VertexCount - 1] : 0; }
  double LastY() const { return VertexCount > 0 ? VertexY[VertexCount - 1] : 0; }
  double LastZ() const { return VertexCount > 0 ? VertexZ[VertexCount - 1] : 0; }
  double SecondLastX() const { return VertexCount > 1 ? VertexX[VertexCount - 2] : 0; }
  double SecondLastY() const { return VertexCount > 1 ? VertexY[VertexCount - 2] : 0; }
  double SecondLastZ() const { return VertexCount > 1 ? VertexZ[VertexCount - 2] : 0; }
  double MinX() const;
  double MaxX() const;
  double MinY() const;
  double MaxY() const;
  double CenterX() const { return VertexCount > 1 ? (MinX() + MaxX()) / 2 : 0; }
  double CenterY() const { return VertexCount > 1 ? (MinY() + MaxY()) / 2 : 0; }
  void MoveBy(double dx, double dy, double dz);
};

struct TCadCircle {
  double X = 0, Y = 0, Z = 0;
  double Radius = 0.001;
  double Thickness = kDefaultThickness;
  std::int32_t LayerId = 0;
  std::uint32_t Id = 0;
  Color PenColor = kWhite;
  Color FillColor = 0;
  std::int32_t CanvasX = 0, CanvasY = 0, CanvasRadius = 0;
  std::int32_t DeleteGeneration = 0;
  std::uint8_t Style = 0;
  std::uint8_t Filling = 0;
  std::uint8_t UseZ = 0, Deleted = 0, Visible = 1, Selected = 0, Printable = 1;
  std::uint8_t Hover = 0;

  double Area() const;
  // Radius := horizontal distance from the centre to (x, y).
  void SetRadiusThrough(double x, double y);
  void MoveBy(double dx, double dy, double dz) {
    X += dx;
    Y += dy;
    Z += dz;
  }
};

struct TCadText {
  double X = 0, Y = 0, Z = 0;
  double Angle = 0;  // degrees, counter-clockwise from +X
  double Size = 0.001;
  std::string Text;
  std::string FontName = "Arial";
  std::int32_t LayerId = 0;
  std::uint32_t Id = 0;
  Color PenColor = kWhite;
  Color FillColor = 0;
  std::int32_t DeleteGeneration = 0;
  std::uint8_t FontStyle = 0;
  std::uint8_t Filling = 0;
  std::uint8_t FixedSize = 0;  // 1: Size is in pixels
  std::uint8_t Deleted = 0, Visible = 1, Selected = 0, Printable = 1;
  std::uint8_t Hover = 0;
  // Text box caches: four corners in drawing order, then the centre.
  double Corners[10] = {};
  std::int32_t CanvasCorners[10] = {};
  std::int32_t CanvasWidth = 0, CanvasHeight = 0;
  std::int32_t PrintCorners[10] = {};
  std::int32_t PrintWidth = 0, PrintHeight = 0;
  // Transient: a fingerprint of what the cached text box was computed from
  // (font, size, style, angle, text), so a redraw re-measures only what changed.
  std::uint64_t GeometryKey = 0;

  void MoveBy(double dx, double dy, double dz);
  // The angle brought into [0, 360) by adding 360 while negative.
  double NormalizedAngle() const;
};

}  // namespace tavorin
