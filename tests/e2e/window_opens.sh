#!/usr/bin/env bash
# Starts the real program under a private Xvfb, waits for its main window by title,
# asks it to close (SIGTERM takes the normal close path) and expects exit code 0.
set -euo pipefail
program="$1"
work="$(mktemp -d)"
trap 'kill "${xvfb_pid:-}" "${app_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$work/run" && chmod 700 "$work/run"

# A private copy of the program, so its files land in the temporary directory.
cp "$program" "$work/tunetrawl"
cp "$(dirname "$program")/TuneTrawl.SRV" "$work/" 2>/dev/null || true
QT_QPA_PLATFORM=xcb "$work/tunetrawl" >"$work/out.log" 2>&1 &
app_pid=$!

found=""
for _ in $(seq 150); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"TuneTrawl! v2.1"'; then found=yes; break; fi
  if ! kill -0 "$app_pid" 2>/dev/null; then break; fi
  sleep 0.2
done
if [ -z "$found" ]; then
  echo "main window with title 'TuneTrawl! v2.1' did not appear"; cat "$work/out.log"; exit 1
fi

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
cat "$work/out.log"
if [ "$status" -ne 0 ]; then echo "program exited with $status"; exit 1; fi
echo "window opened and closed cleanly"
