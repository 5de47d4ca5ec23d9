#pragma once
// Small helpers of the exchange tests: a scratch folder per test, files
// written and read byte for byte, and a drawing with its first layer.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/drawing.h"

namespace tavorin::test {

// A folder of its own for the running test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / ("tavorin-exchange-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Always a new file: rewriting a truncated one makes the file system flush it to disk, which is slow.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a CR LF text, without their ends; fails the test on a bare LF.
inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string::npos) {
      lines.push_back(text.substr(start));
      ADD_FAILURE() << "last line has no line end";
      break;
    }
    EXPECT_TRUE(lf > start && text[lf - 1] == '\r') << "line " << lines.size() + 1 << " does not end in CR LF";
    lines.push_back(text.substr(start, lf - start - (lf > start && text[lf - 1] == '\r' ? 1 : 0)));
    start = lf + 1;
  }
  return lines;
}

// A drawing as a new document has it: the first layer, current.
inline Drawing NewDrawing() {
  Drawing d;
  d.AddFirstLayer();
  return d;
}

inline std::string Samples() { return TAVORIN_SAMPLES; }
inline bool SamplesPresent() { return std::filesystem::is_directory(Samples()); }

// Runs a shell command, returning its exit status and its standard output.
inline int RunCommand(const std::string& command, std::string* output = nullptr) {
  std::string text;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  const int status = ::pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool ToolPresent(const std::string& tool) { return RunCommand("command -v " + tool + " >/dev/null") == 0; }

}  // namespace tavorin::test
