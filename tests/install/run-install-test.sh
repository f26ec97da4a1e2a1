#!/usr/bin/env bash
# Installs the engine from a build tree into a fresh prefix, then builds a game against
# the installed files alone, once with pkg-config and once with find_package, and runs
# both headless. The installed packtool writes the pack the games read. Both ways must
# bring the compile flags of vorbisfile, whose header the engine's headers include.
#   run-install-test.sh <cmake> <build dir> <game source dir> <c++ compiler> [game flags...]
set -euo pipefail
cmake=$1 build=$2 source=$3 cxx=$4
shift 4
flags="$*"

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
library=$(find "$prefix" -name libVorn2DEngine.so -type f)
[ -n "$library" ] || { echo "no libVorn2DEngine.so installed" >&2; exit 1; }
[ -x "$prefix/bin/packtool" ] || { echo "no packtool installed" >&2; exit 1; }
"$prefix/bin/maptool" --help >/dev/null || { echo "no working maptool installed" >&2; exit 1; }
# Only the games' files are used from here on: nothing of the source or build tree.
mkdir "$work/pack"
printf 'packed by packtool' >"$work/pack/note.txt"
(cd "$work/pack" && echo '*.txt' | "$prefix/bin/packtool" >/dev/null)
[ -f "$work/pack/kel.qpk" ] || { echo "packtool wrote no kel.qpk" >&2; exit 1; }

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset VORN2D_LIBRARY

# The engine's headers include <vorbis/vorbisfile.h>, so both ways must bring vorbisfile's
# compile flags. vorbisfile is given a pkg-config file of the test's own, found first,
# whose include folder holds a header that marks its use and then reads the system's;
# the games' vorbisfile_check.cpp fails to compile without the mark.
marker=$work/vorbisfile
mkdir -p "$marker/include/vorbis"
printf '#define VORN_VORBISFILE_FROM_PACKAGE 1\n#include_next <vorbis/vorbisfile.h>\n' \
  >"$marker/include/vorbis/vorbisfile.h"
cat >"$marker/vorbisfile.pc" <<PC
Name: vorbisfile
Description: the system's vorbisfile, its header reached through a marking one
Version: $(pkg-config --modversion vorbisfile)
Libs: $(pkg-config --libs vorbisfile)
Cflags: -I$marker/include $(pkg-config --cflags vorbisfile)
PC

echo "== pkg-config"
pcdir=$(dirname "$(find "$prefix" -name vorn2dengine.pc)")
export PKG_CONFIG_PATH=$marker:$pcdir
mkdir "$work/pc"
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++17 $flags $(pkg-config --cflags vorn2dengine) \
  "$source/main.cpp" "$source/vorbisfile_check.cpp" -o "$work/pc/game" $(pkg-config --libs vorn2dengine)
(cd "$work/pc" && ./game "$library" "$work/pack/kel.qpk")

echo "== find_package"
"$cmake" -S "$source" -B "$work/cm" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="$flags" >"$work/configure.log" || { cat "$work/configure.log"; exit 1; }
"$cmake" --build "$work/cm" >"$work/build.log" || { cat "$work/build.log"; exit 1; }
(cd "$work/cm" && ./installed_game "$library" "$work/pack/kel.qpk")
echo "installed package works with pkg-config and find_package"
