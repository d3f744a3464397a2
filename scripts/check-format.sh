#!/usr/bin/env bash
# Checks that every C++ file of the tree is laid out as .clang-format says, without changing any:
# clang-format --dry-run -Werror over the tracked .h, .hpp, .cpp and .cc files (and new ones not yet
# ignored). Prints each file that differs and exits non-zero when one does. Usage: check-format.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format > /dev/null; then
  echo "check-format: clang-format is not installed (Debian package clang-format)" >&2
  exit 2
fi
if [ "$#" -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc')
fi
status=0
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  if ! clang-format --dry-run -Werror "$file" > /dev/null 2>&1; then
    echo "not formatted: $file"
    status=1
  fi
done
if [ "$status" -eq 0 ]; then
  echo "check-format: ${#files[@]} files follow .clang-format"
fi
exit $status
