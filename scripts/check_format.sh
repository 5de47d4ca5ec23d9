#!/bin/sh
# Checks C++ files against .clang-format (clang-format 14) and fails when any
# file would change, naming each such file and how many lines would change.
#
#   scripts/check_format.sh                 every C++ file git tracks
#   scripts/check_format.sh FILE...         only these files
#   scripts/check_format.sh --since REV     the C++ files changed since REV
#
# To put a file right: clang-format-14 -i FILE.
set -e
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format-14}
command -v "$format" > /dev/null || { echo "check_format: $format not found (scripts/setup.sh installs it)"; exit 2; }

cxx='*.cpp *.h *.hpp *.cc'
if [ "$1" = "--since" ]; then
  # shellcheck disable=SC2086
  files=$(git diff --name-only --diff-filter=ACMR "$2" -- $cxx)
elif [ $# -gt 0 ]; then
  files="$*"
else
  # shellcheck disable=SC2086
  files=$(git ls-files -- $cxx)
fi

bad=0
for f in $files; do
  [ -f "$f" ] || continue
  changed=$("$format" --style=file "$f" | diff "$f" - | grep -c '^>' || true)
  if [ "$changed" -ne 0 ]; then
    echo "$f: $changed lines differ from .clang-format"
    bad=$((bad + 1))
  fi
done
if [ "$bad" -ne 0 ]; then
  echo "$bad files do not follow .clang-format (clang-format-14 -i FILE puts one right)"
  exit 1
fi
