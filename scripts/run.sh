#!/bin/sh
# Sets up everything and starts Tavorin. Extra arguments go to the program
# (for example a drawing file to open).
set -e
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
if [ -x build/src/ui/tavorin ]; then
  exec build/src/ui/tavorin "$@"
fi
exec build/src/cli/tavorin-cli "$@"
