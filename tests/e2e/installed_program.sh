#!/usr/bin/env bash
# Installs the current build into a temporary prefix, checks the desktop files, starts
# the installed program under a private Xvfb with a temporary HOME and expects the
# user's application directory to be seeded from the installed engine list, with
# nothing written beside the installed program.
set -euo pipefail
cmake_command="$1"
build="$2"
work="$(mktemp -d)"
trap 'kill "${xvfb_pid:-}" "${app_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -f "$work/out.log" ] && cat "$work/out.log"; exit 1; }

prefix="$work/prefix"
"$cmake_command" --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install"; }
for f in bin/tunetrawl share/tunetrawl/TuneTrawl.SRV share/applications/tunetrawl.desktop \
         share/icons/hicolor/scalable/apps/tunetrawl.svg; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
[ -x "$prefix/bin/tunetrawl" ] || fail "bin/tunetrawl not executable"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/tunetrawl.desktop" || fail "desktop file invalid"
else
  echo "desktop-file-validate not found: desktop file not validated"
fi

Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
unset XDG_CONFIG_HOME XDG_DATA_HOME TUNETRAWL_APP_DIR
mkdir -p "$HOME" "$work/run" && chmod 700 "$work/run"

QT_QPA_PLATFORM=xcb "$prefix/bin/tunetrawl" >"$work/out.log" 2>&1 &
app_pid=$!
window=""
for _ in $(seq 150); do
  window="$(xwininfo -root -tree 2>/dev/null | awk '/"TuneTrawl! v2.1"/ {print $1; exit}')"
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.2
done
[ -n "$window" ] || fail "main window with title 'TuneTrawl! v2.1' did not appear"
# The icon comes from the program's own resources (through the SVG image plugin).
# The window is listed as soon as it exists, so its properties may still be coming.
icon=""
for _ in $(seq 50); do
  if xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q '^_NET_WM_ICON(CARDINAL) ='; then icon=yes; break; fi
  sleep 0.1
done
[ -n "$icon" ] || fail "window has no icon"

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "program exited with $status"

appdir="$HOME/.local/share/TuneTrawl"
cmp "$prefix/share/tunetrawl/TuneTrawl.SRV" "$appdir/TuneTrawl.SRV" || fail "engine list not copied to $appdir"
[ -d "$appdir/Download" ] || fail "no Download directory in $appdir"
[ "$(ls -A "$prefix/bin")" = "tunetrawl" ] || fail "files written beside the installed program: $(ls -A "$prefix/bin")"
echo "installed program found its engine list and kept its files in $appdir"
