#!/bin/sh
# Installs every Debian package Tavorin needs to build, run and test.
# Run as root on Debian 12.
set -e
export DEBIAN_FRONTEND=noninteractive
PACKAGES="build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-svg-dev libqt6svg6-dev libqt6printsupport6 qt6-image-formats-plugins
  libgl1-mesa-dev libxkbcommon-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 xvfb xauth xdotool imagemagick
  python3 python3-ezdxf gdal-bin libxml2-utils librsvg2-bin zlib1g-dev poppler-utils openbox desktop-file-utils lintian dpkg-dev
  libproj-dev proj-bin proj-data
  clang libclang-rt-14-dev clang-format"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing
fi
