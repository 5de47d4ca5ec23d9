#!/bin/sh
# Configures and builds the program, its tools, tests and benchmarks in build/,
# with compiler warnings as errors.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVORIN_WERROR=ON
cmake --build build -j "$(nproc)"
