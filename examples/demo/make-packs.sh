#!/usr/bin/env bash
# Packs each folder the asset generator wrote into a pack of the folder's name, with
# packtool (which packs the files matching a pattern into kel.qpk in its folder).
#   make-packs.sh <packtool> <asset folder> <pack folder> <name>...
set -euo pipefail
packtool=$1 assets=$2 packs=$3
shift 3
mkdir -p "$packs"
for name in "$@"; do
  rm -f "$assets/$name/kel.qpk"
  (cd "$assets/$name" && echo '*' | "$packtool" >/dev/null)
  mv "$assets/$name/kel.qpk" "$packs/$name.qpk"
done
