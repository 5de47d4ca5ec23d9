#!/bin/sh
# Builds the fuzz targets with clang (build-fuzz/) and runs each for a short
# fixed time over a scratch copy of its seeds, so the repository's seed folders
# are never written. Fails on any crash, leak, timeout or out-of-memory, and
# leaves the input that caused it under $FUZZ_ARTIFACTS (build-fuzz/artifacts).
#
#   scripts/fuzz.sh [seconds per target, default 20] [target ...]
#
# FUZZ_BUILD_DIR overrides the build folder; FUZZ_SKIP_BUILD=1 runs what is built.
# FUZZ_TIMEOUT (seconds, default 10) is the wall time one input may take; a
# long run at low priority beside other work needs more, since a starved
# process is counted as hanging.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-20}
[ $# -gt 0 ] && shift
build=${FUZZ_BUILD_DIR:-build-fuzz}

if [ "${FUZZ_SKIP_BUILD:-0}" != 1 ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORIN_FUZZ=ON \
    -DTAVORIN_WERROR=ON
  cmake --build "$build" -j "$(nproc)"
fi

targets="$*"
if [ -z "$targets" ]; then
  for binary in "$build"/fuzz/*_fuzz; do targets="$targets $(basename "$binary")"; done
fi

# The files of tests/data a target starts from, besides its own seeds.
data_seeds() {
  case "$1" in
    drawing_file) echo tests/data/view/*.tvd ;;
    import_csv | import_txt | import_gts7) echo tests/data/csv/* ;;
    import_dxf) echo tests/data/dxf/* ;;
    import_sdr) echo tests/data/sdr/* ;;
    import_gsi8 | import_gsi16) echo tests/data/gsi/* ;;
    import_gpx) echo tests/data/gpx/* ;;
  esac
}

artifacts=${FUZZ_ARTIFACTS:-$root/$build/artifacts}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$artifacts"
failed=""
for target in $targets; do
  name=${target%_fuzz}
  corpus="$scratch/$name"
  mkdir -p "$corpus"
  # shellcheck disable=SC2046
  cp fuzz/seeds/"$name"/* $(data_seeds "$name") tests/data/fuzz/* "$corpus"/ 2>/dev/null || true
  echo "== $target: ${seconds} s over $(ls "$corpus" | wc -l) seeds"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout="${FUZZ_TIMEOUT:-10}" -print_final_stats=1 \
      -artifact_prefix="$artifacts/$name-" "$corpus" > "$scratch/$name.log" 2>&1; then
    tail -n 60 "$scratch/$name.log"
    failed="$failed $target"
  else
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec)|cov: " "$scratch/$name.log" | tail -n 3
  fi
done
if [ -n "$failed" ]; then
  echo "Fuzz targets that failed:$failed (inputs in $artifacts)"
  exit 1
fi
