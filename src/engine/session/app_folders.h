#pragma once
// Where the program keeps its own files (the settings file, the copy buffer,
// the list of recent drawings): one rule for all of them.

#include <cstddef>
#include <string>
#include <vector>

namespace tavorin {

// What the start of the program tells about its place.
struct StartPlace {
  std::string WorkingFolder;   // the folder the program was started in
  std::string ChosenFolder;    // TAVORIN_SETTINGS_DIR or --settings-dir, when given
  std::string ConfigHome;      // XDG_CONFIG_HOME, when set
  std::string Home;            // HOME
  bool FromDesktop = false;    // started by the desktop entry (--desktop)
};

// A folder chosen by the user wins; a start from the desktop (or from the
// root folder, where nobody keeps drawings) uses the user's configuration
// folder, $XDG_CONFIG_HOME/tavorin or ~/.config/tavorin; a start from a shell
// keeps the files in the working folder.
std::string AppFolder(const StartPlace& place);

// The drawings last opened or saved, newest first, at most ten.
class RecentDrawings {
 public:
  static constexpr std::size_t kMax = 10;
  const std::vector<std::string>& Items() const { return items_; }
  // Puts the file first (once), dropping the oldest past the limit.
  void Add(const std::string& file);
  void Clear() { items_.clear(); }
  // One file name a line; a missing file gives an empty list.
  void Load(const std::string& path);
  // Written beside and renamed over `path`; false when it cannot be written.
  bool Save(const std::string& path) const;

 private:
  std::vector<std::string> items_;
};

inline constexpr const char* kRecentFileName = "recent.txt";

}  // namespace tavorin
