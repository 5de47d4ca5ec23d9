/*
 * Derives the .prj path from a drawing's path, reads that file into a coordinate system and writes
 * or removes it. Errors come back as text in the result, with an empty string meaning success.
 */
#include "engine/crs/prj_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/io/line_io.h"

namespace tavorin {

std::string PrjPathOf(const std::string& drawingPath) {
  std::filesystem::path path(drawingPath);
  // Only the last extension is replaced: "site.v2.tvd" gives "site.v2.prj".
  path.replace_extension(".prj");
  return path.string();
}

PrjRead ReadPrjFile(const std::string& path) {
  PrjRead read;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return read;
  read.Found = true;
  LineReader reader;
  if (!reader.Open(path)) {
    read.Error = reader.Error();
    return read;
  }
  // WKT may be spread over lines (WKT2 is often written indented).
  std::string text;
  std::string_view line;
  while (reader.Next(line)) {
    text.append(line);
    text += '\n';
  }
  // Next returns false both at the end and on a failure; without this test a partly read
  // definition would go on to PROJ.
  if (!reader.Error().empty()) {
    read.Error = reader.Error();
    return read;
  }
  std::string why;
  read.System = CoordinateSystemFrom(text, &why);
  if (!read.System) read.Error = path + " : " + why;
  return read;
}

std::string WritePrjFile(const std::string& path, const std::optional<CoordinateSystem>& system) {
  if (!system) {
    std::error_code ec;
    // Removing a file that is not there sets no error, so clearing twice succeeds.
    std::filesystem::remove(path, ec);
    return ec ? path + " : " + ec.message() : std::string();
  }
  AtomicTextWriter writer;
  if (!writer.Open(path)) return writer.Error();
  // One line without a line end, as GIS programs write it.
  writer.Buffer() += PrjText(*system);
  if (!writer.Commit()) return writer.Error();
  return {};
}

}  // namespace tavorin
