#!/usr/bin/env bash
# Runs a command on a private X desktop of its own: Xvfb at the given size,
# the openbox window manager (title bars, maximising, focus) and a D-Bus
# session, so a test sees windows as a user's desktop places them rather than
# as the offscreen platform does. The packages come with scripts/setup.sh.
#   scripts/desktop_session.sh [-s WxH] COMMAND...
set -euo pipefail
size=1440x900
if [ "${1:-}" = "-s" ]; then
  size=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: desktop_session.sh [-s WxH] COMMAND..." >&2; exit 2; }
for tool in Xvfb xdpyinfo openbox dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "desktop_session: $tool is not installed" >&2; exit 2; }
done
display=90
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
exec dbus-run-session -- bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  # The window manager is up once it owns the screen.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  "$@"
  status=$?
  kill $wm 2>/dev/null || true
  exit $status' bash "$@"
