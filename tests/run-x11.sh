#!/usr/bin/env bash
# Runs one test program on its own Xvfb display with the openbox window manager:
#   tests/run-x11.sh PROGRAM [ARGS...]
# Exits with the program's code, or 1 with a message when the display or the window manager does
# not come up. Xvfb and openbox are stopped on every way out, interruption included.
set -u

xvfb=""
wm=""
fifo=""
ready=""
xvfb_log=""
test_pid=""
cleanup() {
  # Stop what this script started, by pid, and wait for exactly those processes.
  if [ -n "$test_pid" ] && kill -0 "$test_pid" 2>/dev/null; then
    kill "$test_pid" 2>/dev/null || true
    wait "$test_pid" 2>/dev/null || true
  fi
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  if [ -n "$wm" ]; then wait "$wm" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then wait "$xvfb" 2>/dev/null || true; fi
  if [ -n "$fifo" ]; then rm -f "$fifo"; fi
  if [ -n "$ready" ]; then rm -f "$ready"; fi
  if [ -n "$xvfb_log" ]; then rm -f "$xvfb_log"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qv-xdg.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true

# Xvfb writes its display number to fd 3 once it accepts clients. On a loaded machine that takes
# long (9 to 16 s for eight starting at once beside eight busy processes), so the script waits for
# as long as Xvfb runs; ctest's timeout bounds the whole test.
# Xvfb servers starting at the same time race for a display number, and the loser may end without
# a word: one start at a time, each holding the lock until its server reported its display.
# An Xvfb that ends without reporting a display (now and then under heavy load, without a word in
# its output) is started again, up to three times.
start_xvfb() {
  exec 5>/tmp/qv-xvfb-start.lock
  flock 5
  fifo=$(mktemp -u /tmp/qv-xvfb.XXXXXX)
  mkfifo "$fifo"
  xvfb_log=$(mktemp /tmp/qv-xvfb-log.XXXXXX)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo" 5>&- >"$xvfb_log" 2>&1 &
  xvfb=$!
  exec 4<"$fifo"
  rm -f "$fifo"
  fifo=""
  num=""
  while :; do
    read -r -t 1 num <&4
    rc=$?
    # 0: the number; 1 to 128: the end of the pipe (Xvfb closed it); above 128: nothing yet.
    if [ "$rc" -le 128 ] || ! kill -0 "$xvfb" 2>/dev/null; then break; fi
  done
  exec 4<&-
  exec 5>&-
}
for attempt in 1 2 3; do
  start_xvfb
  if [ -n "$num" ]; then break; fi
  echo "run-x11.sh: Xvfb ended without reporting a display (attempt $attempt); its output:" >&2
  cat "$xvfb_log" >&2
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  rm -f "$xvfb_log"
  xvfb_log=""
done
if [ -z "$num" ]; then
  echo "run-x11.sh: Xvfb did not come up" >&2
  exit 1
fi
export DISPLAY=":$num"
# No session bus for the test: left to look for one itself, libdbus keeps memory that
# LeakSanitizer reports at exit (the windows need no bus).
export DBUS_SESSION_BUS_ADDRESS=disabled:

# The window manager is up once it runs its startup command: openbox runs it after it has read its
# configuration and theme and taken over the existing windows, right before it starts handling
# requests. _NET_SUPPORTING_WM_CHECK is set much earlier, when openbox has only claimed the screen;
# a window mapped in between stays unmapped until openbox gets to it (over a second under load).
ready=$(mktemp -u /tmp/qv-wm.XXXXXX)
openbox --sm-disable --startup "touch $ready" >"$xvfb_log" 2>&1 &
wm=$!
# As long as openbox runs, however long its start takes; it ends at once when it cannot start.
until [ -e "$ready" ]; do
  if ! kill -0 "$wm" 2>/dev/null; then
    wait "$wm"
    echo "run-x11.sh: the window manager (openbox) ended with code $? before it came up on $DISPLAY; its output:" >&2
    cat "$xvfb_log" >&2
    wm=""
    exit 1
  fi
  sleep 0.05
done

export QT_QPA_PLATFORM=xcb
# In the background so that a signal to this script runs the traps at once.
"$@" &
test_pid=$!
wait "$test_pid"
rc=$?
# wait returns early (above 128) when a trapped signal arrives; the trap then exits.
exit "$rc"
