// The settings file: any bytes give settings (defaults where a value cannot
// be read), never a crash.

#include <cstddef>
#include <cstdint>

#include "engine/io/settings_file.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = tavorin::fuzz::TheInputFile().Hold(data, size);
  const tavorin::Settings settings = tavorin::ReadSettingsFile(path);
  (void)settings.SnapOn();
  return 0;
}
