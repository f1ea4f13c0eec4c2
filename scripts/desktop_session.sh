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
# Xvfb picks a free display itself and names it once it is ready, so
# sessions started side by side never share a screen.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  sleep 0.1
done
[ -s "$displayfile" ] || { echo "desktop_session: Xvfb did not start" >&2; exit 2; }
export DISPLAY=:$(head -n 1 "$displayfile")
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
status=0
dbus-run-session -- bash -c '
  wmlog=$(mktemp)
  # The window manager, started again should it ever stop while the command
  # runs (a test that waits for a window frame still gets one), with what it
  # said kept for the end.
  (
    while :; do
      rc=0
      openbox >>"$wmlog" 2>&1 || rc=$?
      echo "openbox ended ($rc) at $(date +%T); starting it again" >>"$wmlog"
      sleep 0.5
    done
  ) &
  keeper=$!
  # The window manager is up once it owns the screen; a loaded machine may
  # take a while.
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
    echo "desktop_session: the window manager did not start within a minute" >&2
  status=0
  "$@" || status=$?
  kill $keeper 2>/dev/null || true
  if grep -q "starting it again" "$wmlog"; then
    echo "desktop_session: the window manager stopped while the command ran:" >&2
    cat "$wmlog" >&2
  fi
  rm -f "$wmlog"
  exit $status' bash "$@" || status=$?
exit $status
