#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/exchange/dxf/dxf.h"
#include "engine/io/line_io.h"
#include "engine/model/numbers.h"
#include "engine/model/palette.h"

namespace tavorin {

std::string DxfCannotOpenMessage(const std::string& file) { return "Can not open the file " + file; }

namespace {

// Record and section names are recognised in all capitals or all lower case.
enum class Name { Other, Point, Line, Circle, Text, Polyline, Vertex, Seqend, LwPolyline, Solid, Face3d, Endsec, Eof };

bool Is(std::string_view value, std::string_view upper, std::string_view lower) {
  return value == upper || value == lower;
}

Name NameOf(std::string_view v) {
  if (v.empty()) return Name::Other;
  if (Is(v, "VERTEX", "vertex")) return Name::Vertex;
  if (Is(v, "POINT", "point")) return Name::Point;
  if (Is(v, "LINE", "line")) return Name::Line;
  if (Is(v, "POLYLINE", "polyline")) return Name::Polyline;
  if (Is(v, "SEQEND", "seqend")) return Name::Seqend;
  if (Is(v, "TEXT", "text")) return Name::Text;
  if (Is(v, "CIRCLE", "circle")) return Name::Circle;
  if (Is(v, "LWPOLYLINE", "lwpolyline")) return Name::LwPolyline;
  if (Is(v, "SOLID", "solid")) return Name::Solid;
  if (Is(v, "3DFACE", "3dface")) return Name::Face3d;
  if (Is(v, "ENDSEC", "endsec")) return Name::Endsec;
  if (Is(v, "EOF", "eof")) return Name::Eof;
  return Name::Other;
}

// The point symbol a $PDMODE value stands for; -1 when the mode has none.
int SymbolOfPointMode(long long mode) {
  switch (mode) {
    case 0: case 1: case 4: return SymbolDot;
    case 2: return SymbolCross;
    case 3: return SymbolDiaCross;
    case 32: case 33: case 36: return SymbolCircle;
    case 34: return SymbolCircleCross;
    case 35: return SymbolCircleDiaCross;
    case 64: case 65: case 68: case 96: case 97: case 100: return SymbolBox;
    case 66: case 98: return SymbolBoxCross;
    case 67: case 99: return SymbolBoxDiaCross;
    default: return -1;
  }
}

// Group codes are whole numbers; anything else is a code no record uses.
int CodeOf(std::string_view text) {
  if (text.empty() || text.size() > 6) return -1;
  int code = 0;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '-' || text[0] == '+') negative = text[0] == '-', i = 1;
  if (i == text.size()) return -1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    code = code * 10 + (c - '0');
  }
  return negative ? -code : code;
}

// Layer names resolved during one import, looked up without building a string.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class DxfReader {
 public:
  DxfReader(Drawing& drawing, ImportReport& report, const std::string& file)
      : drawing_(drawing), report_(report), file_(file) {}

  void Run(LineReader& reader) {
    bool inEntities = false;
    enum class Pending { None, PointMode, PointSize } pending = Pending::None;
    int code = 0;
    std::string_view value;
    while (!stop_ && NextPair(reader, code, value)) {
      const Name name = code == 0 ? NameOf(value) : Name::Other;
      if (name == Name::Eof) {
        if (inEntities) StartRecord(Name::Eof);
        break;  // whatever follows the end of the file is not part of it
      }
      if (inEntities) {
        if (code == 0) inEntities = StartRecord(name);
        else Group(code, value);
        continue;
      }
      // Outside the entities only two header variables matter, each taken from the pair after its name.
      if (pending == Pending::PointMode && code == 70) {
        long long mode = 0;
        if (!Integer(value, mode)) break;
        if (const int symbol = SymbolOfPointMode(mode); symbol >= 0) pointSymbol_ = symbol;
      } else if (pending == Pending::PointSize && code == 40) {
        double size = 0;
        if (!Real(value, size)) break;
        // Zero or less is a size relative to the screen: the drawing keeps its default.
        if (size > 0) pointSize_ = size;
      }
      pending = Pending::None;
      if (code == 9) {
        if (Is(value, "$PDMODE", "$pdmode")) pending = Pending::PointMode;
        else if (Is(value, "$PDSIZE", "$pdsize")) pending = Pending::PointSize;
      } else if (code == 2 && Is(value, "ENTITIES", "entities")) {
        inEntities = true;
        kind_ = Kind::None;
      }
    }
    // A record still open at the end of the file was cut off: it is dropped.
  }

 private:
  enum class Kind { None, Point, Line, Circle, Text, Polyline, LwPolyline, Solid, Face3d };

  bool NextPair(LineReader& reader, int& code, std::string_view& value) {
    std::string_view line;
    if (!reader.Next(line)) return false;
    code = CodeOf(TrimControl(WithoutByteOrderMark(line, reader.LineNumber())));
    if (!reader.Next(line)) return false;
    value = TrimControl(line);
    return true;
  }

  void Fail() {
    report_.Messages.push_back(DxfCannotOpenMessage(file_));
    stop_ = true;
  }
  bool Real(std::string_view text, double& out) {
    const auto v = ParseReal(text);
    if (!v) {
      Fail();
      return false;
    }
    out = *v;
    return true;
  }
  bool Integer(std::string_view text, long long& out) {
    const auto v = ParseSignedInt(text);
    if (!v) {
      Fail();
      return false;
    }
    out = *v;
    return true;
  }

  std::int32_t LayerIdOf(std::string_view name) {
    if (name.empty()) return drawing_.CurrentLayerId();
    if (haveLast_ && name == lastLayerName_) return lastLayerId_;
    std::int32_t id = 0;
    if (auto it = layerIds_.find(name); it != layerIds_.end()) {
      id = it->second;
    } else {
      std::uint32_t slot = 0;
      for (std::uint32_t s = 1; s <= drawing_.LayerCount(); ++s) {
        const TCadLayer& layer = drawing_.CadLayers[s];
        if (!IsDeleted(layer) && layer.Name == name) {
          slot = s;
          break;
        }
      }
      if (slot == 0) {
        slot = drawing_.AddLayer(std::string(name), std::string(), 0, 0, 1, 0, 1);
        if (slot) ++report_.LayersCreated;
      }
      id = slot ? drawing_.CadLayers[slot].Id : drawing_.CurrentLayerId();
      layerIds_.emplace(std::string(name), id);
    }
    lastLayerName_.assign(name);
    lastLayerId_ = id;
    haveLast_ = true;
    return id;
  }

  template <class T>
  void Store(T& record, std::uint32_t (Drawing::*add)(T)) {
    Select(record);
    if ((drawing_.*add)(std::move(record)) == 0) {
      report_.StoreFull = true;
      stop_ = true;
      return;
    }
    ++report_.Count;
  }

  // The polygon being read grows one vertex at a time in arrays that are
  // kept from one polygon to the next; the stored polygon gets arrays of its
  // exact size (three allocations, not a dozen regrowths).
  void NewPolygon() {
    std::vector<double> x = std::move(polygon_.VertexX), y = std::move(polygon_.VertexY), z = std::move(polygon_.VertexZ);
    polygon_ = drawing_.NewPolygon();
    x.clear(), y.clear(), z.clear();
    polygon_.VertexX = std::move(x), polygon_.VertexY = std::move(y), polygon_.VertexZ = std::move(z);
  }
  void StorePolygon() {
    TCadPolygon stored = polygon_;
    Store(stored, &Drawing::AddPolygon);
  }
  void CompletePolygon() {
    StorePolygon();
    kind_ = Kind::None;
  }

  // A group code 0: completes the record being read and starts the next.
  // Returns false when the entity section ends.
  bool StartRecord(Name name) {
    switch (kind_) {
      case Kind::Point:
        point_.Size = pointSize_;
        point_.Symbol = pointSymbol_;
        Store(point_, &Drawing::AddPoint);
        break;
      case Kind::Line: Store(line_, &Drawing::AddLine); break;
      case Kind::Circle: Store(circle_, &Drawing::AddCircle); break;
      case Kind::Text:
        if (!text_.Text.empty()) Store(text_, &Drawing::AddText);
        break;
      case Kind::Polyline:
        if (name == Name::Vertex) {
          inVertex_ = true;
          polygon_.AddVertex(0, 0, 0);
          return true;
        }
        // Meshes are no polylines: their vertices and face records are not a path.
        if (name == Name::Seqend && !mesh_) StorePolygon();
        break;  // without SEQEND the polyline was cut off and is dropped
      default: break;  // an LWPOLYLINE, SOLID or 3DFACE still open is incomplete and dropped
    }
    kind_ = Kind::None;
    if (stop_) return false;
    switch (name) {
      case Name::Point: point_ = drawing_.NewPoint(); kind_ = Kind::Point; break;
      case Name::Line: line_ = drawing_.NewLine(); kind_ = Kind::Line; break;
      case Name::Circle: circle_ = drawing_.NewCircle(); kind_ = Kind::Circle; break;
      case Name::Text: text_ = drawing_.NewText(); kind_ = Kind::Text; break;
      case Name::Polyline:
        NewPolygon();
        inVertex_ = false;
        mesh_ = false;
        kind_ = Kind::Polyline;
        break;
      case Name::LwPolyline:
        NewPolygon();
        declaredVertices_ = 0;
        kind_ = Kind::LwPolyline;
        break;
      case Name::Solid: NewPolygon(); kind_ = Kind::Solid; break;
      case Name::Face3d: NewPolygon(); kind_ = Kind::Face3d; break;
      case Name::Endsec: return false;
      default: break;  // ARC, INSERT, MTEXT...: nothing is read
    }
    return true;
  }

  // Layer, colour and thickness (texts have no thickness), common to every record read.
  template <class T>
  bool Common(int code, std::string_view value, T& e) {
    if (code == 8) {
      e.LayerId = LayerIdOf(value);
      return true;
    }
    if (code == 62) {
      long long index = 0;
      if (Integer(value, index)) e.PenColor = ColorFromIndex(index);
      return true;
    }
    if constexpr (requires { e.Thickness; }) {
      if (code == 39) {
        Real(value, e.Thickness);
        return true;
      }
    }
    return false;
  }

  void Group(int code, std::string_view value) {
    switch (kind_) {
      case Kind::None: return;
      case Kind::Point:
        if (Common(code, value, point_)) return;
        if (code == 10) Real(value, point_.X);
        else if (code == 20) Real(value, point_.Y);
        else if (code == 30) Real(value, point_.Z);
        return;
      case Kind::Line:
        if (Common(code, value, line_)) return;
        switch (code) {
          case 10: Real(value, line_.X1); break;
          case 20: Real(value, line_.Y1); break;
          case 30: Real(value, line_.Z1); break;
          case 11: Real(value, line_.X2); break;
          case 21: Real(value, line_.Y2); break;
          case 31: Real(value, line_.Z2); break;
          default: break;
        }
        return;
      case Kind::Circle:
        if (Common(code, value, circle_)) return;
        if (code == 10) Real(value, circle_.X);
        else if (code == 20) Real(value, circle_.Y);
        else if (code == 30) Real(value, circle_.Z);
        else if (code == 40) Real(value, circle_.Radius);
        return;
      case Kind::Text:
        if (Common(code, value, text_)) return;
        switch (code) {
          case 10: Real(value, text_.X); break;
          case 20: Real(value, text_.Y); break;
          case 30: Real(value, text_.Z); break;
          case 40: Real(value, text_.Size); break;
          case 50: Real(value, text_.Angle); break;
          case 1: text_.Text.assign(value); break;
          default: break;
        }
        return;
      case Kind::Polyline: PolylineGroup(code, value); return;
      case Kind::LwPolyline: LwPolylineGroup(code, value); return;
      case Kind::Solid:
      case Kind::Face3d: CornerGroup(code, value); return;
    }
  }

  void PolylineGroup(int code, std::string_view value) {
    if (inVertex_) {
      // A VERTEX carries only its position for the polyline; its own layer,
      // colour and flags do not change the polyline.
      const std::uint32_t last = polygon_.VertexCount - 1;
      if (code == 10) Real(value, polygon_.VertexX[last]);
      else if (code == 20) Real(value, polygon_.VertexY[last]);
      else if (code == 30) Real(value, polygon_.VertexZ[last]);
      return;
    }
    if (Common(code, value, polygon_)) return;
    if (code == 70) {
      long long flags = 0;
      if (!Integer(value, flags)) return;
      polygon_.Closed = (flags & 1) ? 1 : 0;
      mesh_ = (flags & (16 | 64)) != 0;
    }
  }

  void LwPolylineGroup(int code, std::string_view value) {
    if (Common(code, value, polygon_)) return;
    switch (code) {
      case 70: {
        long long flags = 0;
        if (Integer(value, flags)) polygon_.Closed = (flags & 1) ? 1 : 0;
        break;
      }
      case 90:
        if (Integer(value, declaredVertices_) && declaredVertices_ > 0)
          polygon_.ReserveVertices(static_cast<std::uint32_t>(std::min<long long>(declaredVertices_, UINT32_MAX)));
        break;
      case 10: {
        double x = 0;
        if (!Real(value, x)) return;
        if (static_cast<long long>(polygon_.VertexCount) < declaredVertices_) polygon_.AddVertex(x, 0, 0);
        break;
      }
      case 20: {
        double y = 0;
        if (!Real(value, y) || polygon_.VertexCount == 0) return;
        polygon_.VertexY[polygon_.VertexCount - 1] = y;
        polygon_.VertexZ[polygon_.VertexCount - 1] = 0;
        if (static_cast<long long>(polygon_.VertexCount) == declaredVertices_) CompletePolygon();
        break;
      }
      default: break;
    }
  }

  // SOLID and 3DFACE: up to four corners from the groups 10..13, 20..23, 30..33;
  // group 33 completes the face, which needs at least three corners.
  void CornerGroup(int code, std::string_view value) {
    if (Common(code, value, polygon_)) return;
    const std::uint32_t n = polygon_.VertexCount;
    if (code >= 10 && code <= 13) {
      double x = 0;
      if (Real(value, x) && n < 4) polygon_.AddVertex(x, 0, 0);
    } else if (code >= 20 && code <= 23) {
      double y = 0;
      if (Real(value, y) && n > 0) polygon_.VertexY[n - 1] = y;
    } else if (code >= 30 && code <= 33) {
      double z = 0;
      if (!Real(value, z)) return;
      if (n > 0) polygon_.VertexZ[n - 1] = z;
      if (code == 33) {
        if (n < 3) {
          kind_ = Kind::None;  // fewer than three corners make no face
          return;
        }
        polygon_.Closed = 1;
        if (kind_ == Kind::Solid) {
          polygon_.Filling = FillSolid;
          polygon_.FillColor = polygon_.PenColor;
          // SOLID corners come in crossed order: the third and fourth change places.
          if (n == 4) {
            std::swap(polygon_.VertexX[2], polygon_.VertexX[3]);
            std::swap(polygon_.VertexY[2], polygon_.VertexY[3]);
            std::swap(polygon_.VertexZ[2], polygon_.VertexZ[3]);
          }
        } else {
          polygon_.Filling = FillClear;
          polygon_.FillColor = drawing_.DefaultFillColor;
        }
        CompletePolygon();
      }
    }
  }

  Drawing& drawing_;
  ImportReport& report_;
  const std::string& file_;
  bool stop_ = false;

  double pointSize_ = 0.1;
  int pointSymbol_ = SymbolDiaCross;

  Kind kind_ = Kind::None;
  TCadPoint point_;
  TCadLine line_;
  TCadCircle circle_;
  TCadText text_;
  TCadPolygon polygon_;
  bool inVertex_ = false;
  bool mesh_ = false;
  long long declaredVertices_ = 0;

  std::unordered_map<std::string, std::int32_t, NameHash, std::equal_to<>> layerIds_;
  std::string lastLayerName_;
  std::int32_t lastLayerId_ = 0;
  bool haveLast_ = false;
};

}  // namespace

ImportReport ImportDxf(Drawing& drawing, const std::string& file, const ProgressCallback* progress) {
  ImportReport report;
  LineReader reader;
  if (!OpenForImport(reader, file, progress)) {
    report.Opened = false;
    report.Messages.push_back(DxfCannotOpenMessage(file));
    return report;
  }
  DxfReader(drawing, report, file).Run(reader);
  EndImport(reader, report);
  return report;
}

}  // namespace tavorin
