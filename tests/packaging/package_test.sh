#!/bin/sh
# Builds the Debian package from the build folder, unpacks it into a scratch
# root (the machine is not changed) and checks what a desktop needs of it:
# the file list, the desktop entry, the MIME XML, lintian, and the unpacked
# command-line program running.
set -eu
build=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cd "$build"
cpack -G DEB -B "$work/out" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/tavorin_*.deb)
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || fail "no Qt runtime in Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q "fonts-liberation2" || fail "no fonts in Depends"
# PROJ is loaded when first used, so the library scan does not add it.
dpkg-deb -f "$deb" Depends | grep -q "libproj[0-9]" || fail "no PROJ in Depends: $(dpkg-deb -f "$deb" Depends)"

for f in usr/bin/tavorin usr/bin/tavorin-cli \
         usr/share/applications/tavorin.desktop \
         usr/share/mime/packages/tavorin.xml \
         usr/share/icons/hicolor/scalable/apps/tavorin.svg \
         usr/share/icons/hicolor/16x16/apps/tavorin.png usr/share/icons/hicolor/48x48/apps/tavorin.png \
         usr/share/icons/hicolor/256x256/apps/tavorin.png \
         usr/share/man/man1/tavorin.1.gz usr/share/man/man1/tavorin-cli.1.gz \
         usr/share/doc/tavorin/copyright; do
  [ -e "$work/root/$f" ] || fail "missing $f"
done

if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$work/root/usr/share/applications/tavorin.desktop" || fail "desktop entry"
fi
xmllint --noout "$work/root/usr/share/mime/packages/tavorin.xml" || fail "MIME XML"
if command -v lintian > /dev/null; then
  lintian --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  if grep -q "^E:" "$work/lintian.log"; then fail "lintian errors"; fi
fi

version=$(QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/tavorin-cli" --version)
[ "$version" = "tavorin-cli $(dpkg-deb -f "$deb" Version)" ] || fail "version: $version"
out=$(QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/tavorin-cli" info "$data/view/showcase.tvd" 2>&1) || fail "info: $out"
echo "$out" | grep -q "Texts *:  19" || fail "info printed: $out"
echo "$out" | grep -q "XDG_RUNTIME_DIR" && fail "Qt's notes in the output"
echo "1 passed, 0 failed"
