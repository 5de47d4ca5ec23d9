#pragma once
// The fuzz input as a file the readers open by name, as they open a user's
// file: an anonymous memory file reached through /proc/self/fd, so no input
// touches the disk and one descriptor serves the whole run.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace tavorin::fuzz {

class InputFile {
 public:
  InputFile() {
    fd_ = ::memfd_create("fuzz-input", 0);
    if (fd_ < 0) std::abort();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Replaces the file's content with the bytes; returns the path to open.
  const std::string& Hold(const std::uint8_t* data, std::size_t size) {
    if (::ftruncate(fd_, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
      const ::ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<::off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    return path_;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

// One file per process: libFuzzer runs the inputs one after another.
inline InputFile& TheInputFile() {
  static InputFile file;
  return file;
}

}  // namespace tavorin::fuzz
