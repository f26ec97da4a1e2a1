#!/usr/bin/env bash
# Fails when the library needs SDL, X11, ALSA or PulseAudio (its NEEDED entries), and
# names what it needs.
set -euo pipefail
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "no NEEDED entries read from $1" >&2; exit 1; }
if echo "$needed" | grep -E '^lib(SDL2|X11|xcb|asound|pulse)'; then
  echo "the headless library needs the libraries above" >&2
  exit 1
fi
echo "$needed"
