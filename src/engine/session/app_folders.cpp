/*
 * Decides where the program keeps its own files, and keeps the list of recent drawings in memory
 * and on disk.
 */
#include "engine/session/app_folders.h"

#include <algorithm>
#include <fstream>

#include "engine/io/line_io.h"

namespace tavorin {

std::string AppFolder(const StartPlace& p) {
  if (!p.ChosenFolder.empty()) return p.ChosenFolder;
  if (p.FromDesktop || p.WorkingFolder.empty() || p.WorkingFolder == "/") {
    // Only an absolute path counts: a ConfigHome of "cfg" is passed over for Home, and without
    // Home the working folder is used after all.
    if (!p.ConfigHome.empty() && p.ConfigHome.front() == '/') return p.ConfigHome + "/tavorin";
    if (!p.Home.empty()) return p.Home + "/.config/tavorin";
  }
  return p.WorkingFolder.empty() ? std::string(".") : p.WorkingFolder;
}

void RecentDrawings::Add(const std::string& file) {
  if (file.empty()) return;
  // Erasing before inserting keeps a name single: adding B to A, B, C gives B, A, C.
  items_.erase(std::remove(items_.begin(), items_.end(), file), items_.end());
  items_.insert(items_.begin(), file);
  if (items_.size() > kMax) items_.resize(kMax);
}

void RecentDrawings::Load(const std::string& path) {
  items_.clear();
  LineReader reader;
  if (!reader.Open(path)) return;
  std::string_view line;
  while (items_.size() < kMax && reader.Next(line))
    if (!line.empty() && std::find(items_.begin(), items_.end(), line) == items_.end()) items_.emplace_back(line);
}

bool RecentDrawings::Save(const std::string& path) const {
  AtomicTextWriter out;
  if (!out.Open(path)) return false;
  for (const std::string& item : items_) out.Line(item);
  return out.Commit();
}

}  // namespace tavorin
