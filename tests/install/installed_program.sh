#!/bin/sh
# Installs the build into a fresh prefix and runs the installed program from another directory, without
# FLICK_ASSETS: it draws a frame from the installed assets; with one installed font taken away it fails
# and names the installed file (so it read the installed copy, not the build tree's).
# Usage: installed_program.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/flick_install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log"
mkdir "$work/elsewhere"
cd "$work/elsewhere"
unset FLICK_ASSETS
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

"$prefix/bin/flick" --headless --frames 30 --screenshot s.png
test -s s.png || { echo "no screenshot written"; exit 1; }
echo "installed program drew s.png"

rm "$prefix/share/flick/assets/fonts/Impact.ttf"
if "$prefix/bin/flick" --headless --frames 30 2> errors.txt; then
    echo "the installed program ran without its installed font: it did not read the installed assets"
    exit 1
fi
cat errors.txt
grep -q "share/flick/assets/fonts/Impact.ttf" errors.txt || { echo "the error does not name the installed font"; exit 1; }
echo "installed program reads the installed assets"
