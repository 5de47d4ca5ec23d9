#!/bin/sh
# Sets up everything, builds, and runs the whole test suite through CTest:
# first the full build, then the engine tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer, then every fuzz target for a short time.
set -e
cd "$(dirname "$0")/.."
./scripts/setup.sh
# Source layout: every C++ file changed since the layout rules came in must
# follow .clang-format (older files are put right as they are next changed).
format_base=f692271
if git rev-parse -q --verify "$format_base^{commit}" > /dev/null 2>&1; then
  ./scripts/check_format.sh --since "$format_base"
else
  echo "test.sh: no history back to $format_base here; the layout check is skipped"
fi
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
./scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVORIN_ENGINE_ONLY=ON -DTAVORIN_SANITIZE=ON -DTAVORIN_BUILD_BENCH=OFF -DTAVORIN_WERROR=ON
cmake --build build-asan -j "$(nproc)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

# Each reader's fuzz target for 20 seconds over a copy of its seeds (clang build in build-fuzz/).
./scripts/fuzz.sh 20
