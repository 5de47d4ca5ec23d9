/*
 * Gives a test its own directory for as long as a TempDir lives, and reads or writes whole files
 * as unchanged bytes.
 */
#pragma once
// A fresh folder per test, removed afterwards.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavorin::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavorin-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so pattern has to be a writable string.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // With an error_code a failed removal is reported there and doesn't throw out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace tavorin::test
