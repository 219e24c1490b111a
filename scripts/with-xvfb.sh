#!/usr/bin/env bash
# Runs a command under a virtual X display of its own. Xvfb picks the display number itself
# (-displayfd): it claims the number with its lock file before answering, so two runs started
# together never share a display, and no number is guessed from what looks free.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 command [arguments...]" >&2
  exit 2
fi

work="$(mktemp -d)"
xvfb=""
finish() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM

# The display number arrives through a pipe: the read returns when Xvfb has written it, or
# empty when Xvfb ended without one.
mkfifo "$work/display"
# -noreset: an X server resets when its last client leaves and refuses connections while it
# does; with tests starting and ending in parallel, a test starting just then lost its display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
display=""
read -r display <"$work/display" || true
if [ -z "$display" ]; then
  echo "$0: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
