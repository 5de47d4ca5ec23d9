/*
 * Reads waypoints and route points as drawing points and track segments as polylines, converting
 * from WGS 84 into the drawing's system. ImportGpx obtains the transformation, loads the whole
 * file into one string with the offset of each line, and runs a GpxReader over it. The reader is a
 * small tolerant tag scanner: Open and Close keep a stack of element names, and the text between
 * tags goes to whichever field is open. A position is judged when its element closes; track points
 * wait until their segment ends so that they can be transformed together.
 */
#include "engine/exchange/gpx/gpx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "engine/io/line_io.h"
#include "engine/model/numbers.h"

namespace tavorin {

namespace {

// The name of an element without its namespace prefix ("gpxx:name" is "name").
std::string_view LocalName(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void AppendUtf8(std::string& out, unsigned long cp) {
  // Zero, surrogates and values beyond Unicode's range add nothing. That also covers a number too
  // large for strtoul, which returns the largest unsigned long. As an example of the two-byte
  // form, 0xE9 becomes C3 A9.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Character data with the five named entities and numeric references
// resolved; an unknown reference is kept as it stands.
void AppendDecoded(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::size_t semi = text.find(';', i);
    // A reference is looked for within 12 characters, so a bare ampersand is not paired with a
    // semicolon far along in the text. The ampersand is then kept and the characters after it are
    // read as usual.
    if (semi == std::string_view::npos || semi - i > 12) {
      out += '&';
      continue;
    }
    const std::string_view ref = text.substr(i + 1, semi - i - 1);
    if (ref == "amp") out += '&';
    else if (ref == "lt") out += '<';
    else if (ref == "gt") out += '>';
    else if (ref == "quot") out += '"';
    else if (ref == "apos") out += '\'';
    else if (ref.size() > 1 && ref[0] == '#') {
      const bool hex = ref[1] == 'x' || ref[1] == 'X';
      const std::string digits(ref.substr(hex ? 2 : 1));
      char* end = nullptr;
      const unsigned long cp = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
      // Digits must fill the whole reference: "&#12a;" stops at the "a" and stays as written.
      if (digits.empty() || *end != '\0') {
        out += '&';
        continue;
      }
      AppendUtf8(out, cp);
    } else {
      out += '&';
      continue;
    }
    // Goes on after the semicolon, so the result is not decoded again: "&amp;lt;" gives "&lt;" and
    // not "<".
    i = semi;
  }
}

// The value of attribute `name` in the inside of a start tag, decoded.
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
  std::size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && static_cast<unsigned char>(tag[i]) <= 32) ++i;
    const std::size_t nameStart = i;
    while (i < tag.size() && tag[i] != '=' && static_cast<unsigned char>(tag[i]) > 32) ++i;
    const std::string_view attribute = tag.substr(nameStart, i - nameStart);
    while (i < tag.size() && static_cast<unsigned char>(tag[i]) <= 32) ++i;
    if (i >= tag.size() || tag[i] != '=') {
      ++i;
      continue;
    }
    ++i;
    while (i < tag.size() && static_cast<unsigned char>(tag[i]) <= 32) ++i;
    // A value without quotes, or without its closing quote below, ends the search, because the
    // start of the next attribute can no longer be told.
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
    const char quote = tag[i++];
    const std::size_t close = tag.find(quote, i);
    if (close == std::string_view::npos) return std::nullopt;
    // The first attribute with this local name wins, whatever its prefix. Other values are jumped
    // over whole, so text inside the quotes is not taken for an attribute.
    if (LocalName(attribute) == name) {
      std::string value;
      AppendDecoded(value, tag.substr(i, close - i));
      return value;
    }
    i = close + 1;
  }
  return std::nullopt;
}

// One position of the file and what came with it.
struct GpxPoint {
  double Lat = 0, Lon = 0, Ele = 0;
  // Stays false unless both coordinates were present, readable and in range; such a position is
  // reported as skipped when it closes.
  bool Located = false;
  std::string Name, Description, Comment;
  std::uint64_t Line = 0;
};

class GpxReader {
 public:
  GpxReader(Drawing& drawing, const GeoTransform& transform, ImportReport& report)
      : drawing_(drawing), transform_(transform), report_(report) {}

  // Walks the whole text: tags open and close positions, routes and tracks;
  // character data goes to the field being read.
  void Read(std::string_view text, const std::vector<std::size_t>& lineStarts) {
    // Borrowed from the caller for the length of this call, for LineAt.
    lineStarts_ = &lineStarts;
    std::size_t i = 0;
    while (i < text.size() && !report_.StoreFull) {
      const std::size_t lt = text.find('<', i);
      if (lt == std::string_view::npos) break;
      // Text is appended, not assigned, because comments and CDATA can split it: "ab<!--x-->cd"
      // arrives as "ab" and "cd" and gives "abcd".
      if (field_) AppendDecoded(*field_, text.substr(i, lt - i));
      if (text.compare(lt, 4, "<!--") == 0) {
        const std::size_t end = text.find("-->", lt + 4);
        i = end == std::string_view::npos ? text.size() : end + 3;
        continue;
      }
      if (text.compare(lt, 9, "<![CDATA[") == 0) {
        const std::size_t end = text.find("]]>", lt + 9);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        // CDATA is literal, so it is added without resolving references. If its end is missing,
        // the rest of the file counts as its content.
        if (field_) field_->append(text.substr(lt + 9, stop - lt - 9));
        i = end == std::string_view::npos ? text.size() : end + 3;
        continue;
      }
      const std::size_t gt = text.find('>', lt + 1);
      if (gt == std::string_view::npos) break;
      std::string_view tag = text.substr(lt + 1, gt - lt - 1);
      i = gt + 1;
      if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
      if (tag[0] == '/') {
        Close(LocalName(TrimControl(tag.substr(1))));
        continue;
      }
      // The slash is removed before the attributes are read. A self-closing element then passes
      // through Open and Close like any other, so a track point without children is still
      // recorded.
      const bool empty = tag.back() == '/';
      if (empty) tag.remove_suffix(1);
      std::size_t nameEnd = 0;
      while (nameEnd < tag.size() && static_cast<unsigned char>(tag[nameEnd]) > 32) ++nameEnd;
      const std::string_view name = LocalName(tag.substr(0, nameEnd));
      Open(name, tag.substr(nameEnd), lt);
      if (empty) Close(name);
    }
    lineStarts_ = nullptr;
  }

 private:
  std::uint64_t LineAt(std::size_t offset) const {
    const auto& starts = *lineStarts_;
    // Counts the line starts at or before the offset, which is the line number from 1. With starts
    // 0, 10 and 25, offset 12 gives 2.
    return static_cast<std::uint64_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
  }

  void Open(std::string_view name, std::string_view attributes, std::size_t offset) {
    // Pushed before the depth is taken, so the outermost element has depth 1 and 0 is free to mean
    // "not inside".
    stack_.emplace_back(name);
    const std::size_t depth = stack_.size();
    if (name == "wpt" || name == "rtept" || name == "trkpt") {
      point_ = GpxPoint{};
      point_.Line = LineAt(offset);
      pointDepth_ = depth;
      const auto lat = Attribute(attributes, "lat"), lon = Attribute(attributes, "lon");
      double la = 0, lo = 0;
      // Longitudes up to 360 are let through, so both 190 and -170 are accepted. NaN fails the
      // comparisons and leaves the position unlocated.
      if (lat && lon && ParseLooseReal(*lat, la) && ParseLooseReal(*lon, lo) && std::abs(la) <= 90 &&
          std::abs(lo) <= 360) {
        point_.Lat = la;
        point_.Lon = lo;
        point_.Located = true;
      }
      return;
    }
    if (name == "rte" || name == "trk") {
      groupName_.clear();
      groupDepth_ = depth;
      return;
    }
    if (name == "trkseg") {
      segment_.clear();
      return;
    }
    // Fields are the direct children of a position, route or track.
    field_ = nullptr;
    // The depth test keeps out names nested deeper, such as one inside a point's extensions.
    // Within a point, "name" belongs to the point and not to the route or track around it.
    if (pointDepth_ && depth == pointDepth_ + 1) {
      if (name == "name") field_ = &point_.Name;
      else if (name == "desc") field_ = &point_.Description;
      else if (name == "cmt") field_ = &point_.Comment;
      else if (name == "ele") field_ = &elevation_;
      if (field_) field_->clear();
    } else if (!pointDepth_ && groupDepth_ && depth == groupDepth_ + 1 && name == "name") {
      field_ = &groupName_;
      field_->clear();
    }
  }

  void Close(std::string_view name) {
    field_ = nullptr;
    // Tolerates a missing end tag: closes everything down to the matching start.
    std::size_t at = stack_.size();
    while (at > 0 && stack_[at - 1] != name) --at;
    // An end tag with no matching start is ignored. Otherwise the stack is cut at the match: with
    // gpx, wpt, name open, closing wpt finds depth 2 and drops the unclosed name as well.
    if (at == 0) return;
    const std::size_t depth = at;
    stack_.resize(at - 1);
    if (pointDepth_ && depth == pointDepth_ && (name == "wpt" || name == "rtept" || name == "trkpt")) {
      pointDepth_ = 0;
      double ele = 0;
      // A missing or unreadable elevation leaves the height at 0; the position is still imported.
      if (!elevation_.empty() && ParseLooseReal(elevation_, ele)) point_.Ele = ele;
      elevation_.clear();
      if (!point_.Located) {
        NoteSkipped(report_, point_.Line);
        return;
      }
      // Moving out of point_ is fine here because Open assigns a fresh one before the next
      // position is filled.
      if (name == "trkpt") segment_.push_back(std::move(point_));
      else AddPoint(point_, name == "rtept" ? groupName_ : std::string());
      return;
    }
    if (name == "trkseg") {
      AddTrackSegment();
      return;
    }
    // For an ordinary track the segment's own end tag has already emptied segment_, so the call
    // below returns at once and nothing is added twice.
    if (depth == groupDepth_ && (name == "rte" || name == "trk")) {
      // A track whose points stand outside any segment (some loggers write them so).
      if (name == "trk") AddTrackSegment();
      groupDepth_ = 0;
    }
  }

  // Takes longitude before latitude, matching x and y. On failure x and y no longer hold usable
  // values, and the caller must drop the point, which is already noted as skipped.
  bool Transform(double lon, double lat, double& x, double& y, std::uint64_t line) {
    x = lon;
    y = lat;
    if (transform_.Transform(x, y)) return true;
    NoteSkipped(report_, line);
    return false;
  }

  void AddPoint(const GpxPoint& g, const std::string& code) {
    TCadPoint p = ImportedPointTemplate(drawing_);
    if (!Transform(g.Lon, g.Lat, p.X, p.Y, g.Line)) return;
    p.Z = g.Ele;
    p.Name = g.Name;
    p.Code = code;
    // The description is preferred, and the comment is used when there is none.
    p.Comment = g.Description.empty() ? g.Comment : g.Description;
    AddImportedPoint(drawing_, report_, std::move(p));
  }

  void AddTrackSegment() {
    if (segment_.empty()) return;
    // One position cannot make a polyline, so it becomes a point, named after the track if it has
    // no name itself. It is moved out before the clear, which would destroy it.
    if (segment_.size() == 1) {
      GpxPoint single = std::move(segment_.front());
      if (single.Name.empty()) single.Name = groupName_;
      segment_.clear();
      AddPoint(single, std::string());
      return;
    }
    std::vector<double> x(segment_.size()), y(segment_.size());
    for (std::size_t i = 0; i < segment_.size(); ++i) x[i] = segment_[i].Lon, y[i] = segment_[i].Lat;
    // The batch result is not tested here; positions that failed show up as non-finite values in
    // the loop below.
    transform_.Transform(x.data(), y.data(), x.size());
    TCadPolygon polyline = drawing_.NewPolygon();
    TakeCurrentLayerFlags(polyline, drawing_);
    if (drawing_.CadLayers.Exists(drawing_.CurrentLayer))
      polyline.UseZ = drawing_.CadLayers[drawing_.CurrentLayer].UseZ;
    polyline.Selected = 1;
    for (std::size_t i = 0; i < segment_.size(); ++i) {
      // A failed position is left out and its neighbours are joined: five positions with the third
      // failing give a polyline of four vertices.
      if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
        NoteSkipped(report_, segment_[i].Line);
        continue;
      }
      polyline.AddVertex(x[i], y[i], segment_[i].Ele);
    }
    segment_.clear();
    if (polyline.VertexCount < 2) return;
    // A return of 0 means the polyline was not stored. StoreFull then ends the loop in Read, so
    // the rest of the file is not tried.
    if (drawing_.AddPolygon(std::move(polyline)) == 0) {
      report_.StoreFull = true;
      return;
    }
    ++report_.Count;
  }

  Drawing& drawing_;
  const GeoTransform& transform_;
  ImportReport& report_;
  const std::vector<std::size_t>* lineStarts_ = nullptr;
  std::vector<std::string> stack_;
  GpxPoint point_;
  // Stack depths of the open position and of the open route or track, 0 when there is none.
  std::size_t pointDepth_ = 0, groupDepth_ = 0;
  std::string groupName_, elevation_;
  // Points at a string inside this same object, or is null when text is to be ignored. A copied
  // reader would still write into the original.
  std::string* field_ = nullptr;
  std::vector<GpxPoint> segment_;
};

// Building a transformation asks PROJ's database and costs far more than
// reading a small GPX, so the last one is kept per thread and serves every
// import into the same system (a script or a batch reading many tracks).
const GeoTransform* TransformInto(const CoordinateSystem& system, std::string& error) {
  struct Kept {
    CoordinateSystem System;
    std::unique_ptr<GeoTransform> Transform;
  };
  // Being per thread, it needs no lock. The returned pointer stays good until a call on the same
  // thread replaces it with another system's transformation, so callers must not keep it beyond
  // their import.
  thread_local std::optional<Kept> kept;
  if (kept && kept->System == system) return kept->Transform.get();
  std::unique_ptr<GeoTransform> transform = GeoTransform::Create(system, GeoTransform::Direction::FromWgs84, &error);
  // The kept transformation is replaced after a successful build, so a failure leaves the previous
  // one usable.
  if (!transform) return nullptr;
  kept = Kept{system, std::move(transform)};
  return kept->Transform.get();
}

}  // namespace

ImportReport ImportGpx(Drawing& drawing, const std::string& file, const CoordinateSystem* system,
                       const ProgressCallback* progress) {
  ImportReport report;
  if (!system) {
    report.Opened = false;
    report.Messages.emplace_back(kGpxNeedsSystemMessage);
    return report;
  }
  std::string error;
  const GeoTransform* transform = TransformInto(*system, error);
  if (!transform) {
    report.Opened = false;
    report.Messages.push_back("No transformation from WGS 84 to " + system->Label() + ": " + error);
    return report;
  }
  LineReader reader;
  if (!OpenForImport(reader, file, progress)) {
    report.Opened = false;
    report.Messages.push_back(CannotOpenMessage(file));
    return report;
  }
  // The whole document is read first (a GPX is small beside what the stores
  // hold), remembering where each line starts for the skipped-record report.
  std::string text;
  std::vector<std::size_t> lineStarts;
  std::string_view line;
  while (reader.Next(line)) {
    // Noted before the line is added. The newline put after each line, empty ones included, makes
    // the starts strictly ascending, as the binary search in LineAt needs: lines of 9 and 14
    // characters start at 0 and 10, and the next at 25.
    lineStarts.push_back(text.size());
    text.append(WithoutByteOrderMark(line, reader.LineNumber()));
    text += '\n';
  }
  EndImport(reader, report);
  // The drawing has not been touched yet at this point, so a cancelled read leaves nothing to take
  // back.
  if (report.Cancelled) return report;
  GpxReader(drawing, *transform, report).Read(text, lineStarts);
  return report;
}

}  // namespace tavorin
