#!/usr/bin/env bash
# Runs an example game in a real X window under Xvfb and checks that the engine's
# window appeared and that the game exited cleanly.
#   run-under-xvfb.sh <game> [game arguments...]
set -u
game=$1
shift
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing (scripts/install-deps installs it)" >&2
  exit 1
fi
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# Looking for a free display from a number of its own keeps parallel X tests apart. A
# virtual server that could not be reached (a busy machine starting several at once) is
# tried once more on another display: the check is of the game, not of the X server.
run_once() {
local display=$1
shift
xvfb-run -a -n "$display" -s "-screen 0 1024x768x24" bash -c '
  game=$1; shift
  "$game" "$@" &
  pid=$!
  found=1
  for _ in $(seq 1 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q "\"Vorn2DEngine\""; then found=0; break; fi
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  wait $pid
  status=$?
  if [ $found -ne 0 ]; then echo "the window \"Vorn2DEngine\" never appeared" >&2; exit 1; fi
  echo "window seen; game exit status $status"
  exit $status
' bash "$game" "$@"
}
output=$(mktemp)
trap 'rm -f "$output"' EXIT
run_once $((900 + $$ % 400)) "$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] && grep -q "x11 not available" "$output"; then
  echo "the X server could not be reached; once more on another display" >&2
  run_once $((900 + ($$ + 200) % 400)) "$@"
  status=$?
fi
exit "$status"
