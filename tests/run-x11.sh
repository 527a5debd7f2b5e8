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
spoiled=()  # servers found taken by another program, stopped at the end
cleanup() {
  # Stop what this script started, by pid, and wait for exactly those processes.
  if [ -n "$test_pid" ] && kill -0 "$test_pid" 2>/dev/null; then
    kill "$test_pid" 2>/dev/null || true
    wait "$test_pid" 2>/dev/null || true
  fi
  stop_spoiled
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
# The display Xvfb reported is this script's alone only when its server is the one that answers
# there and no other program's window manager has come to it: Xvfb holds no lock file when it
# picks its own number, so another party that looks for a free display by the lock files may take
# the same number and start its window manager on this server. Clients reach a local display
# through its abstract socket first (the file in /tmp/.X11-unix is tried only when that fails);
# the socket listening under that name must be one of our Xvfb's.
own_server() {
  local name inode
  for name in "@/tmp/.X11-unix/X$num" "/tmp/.X11-unix/X$num"; do
    # /proc/net/unix: Num RefCount Protocol Flags Type St Inode Path; a listening socket's flags
    # are 00010000.
    inode=$(awk -v name="$name" '$8 == name && $4 == "00010000" { print $7; exit }' /proc/net/unix)
    if [ -n "$inode" ]; then
      ls -l "/proc/$xvfb/fd" 2>/dev/null | grep -q "socket:\[$inode\]"
      return
    fi
  done
  return 1
}
# A window manager holds the root's SubstructureRedirect (only one client can) and names its
# check window in _NET_SUPPORTING_WM_CHECK; either on a new server means another program's.
no_window_manager() {
  local events check
  events=$(xwininfo -root -events 2>/dev/null) || return 1
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
  ! grep -q SubstructureRedirect <<<"$events" && ! grep -q "window id" <<<"$check"
}
# A server found taken by another program is kept until the next one has reported its display,
# so that the next one gets another number.
stop_spoiled() {
  local p
  for p in "${spoiled[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${spoiled[@]}"; do wait "$p" 2>/dev/null || true; done
  spoiled=()
}
# The window manager is up once it runs its startup command: openbox runs it after it has read its
# configuration and theme and taken over the existing windows, right before it starts handling
# requests. _NET_SUPPORTING_WM_CHECK is set much earlier, when openbox has only claimed the screen;
# a window mapped in between stays unmapped until openbox gets to it (over a second under load).
# Returns 0 once it is up, 1 when it ended before.
start_wm() {
  ready=$(mktemp -u /tmp/qv-wm.XXXXXX)
  openbox --sm-disable --startup "touch $ready" >"$xvfb_log" 2>&1 &
  wm=$!
  # As long as openbox runs, however long its start takes; it ends at once when it cannot start.
  until [ -e "$ready" ]; do
    if ! kill -0 "$wm" 2>/dev/null; then
      wait "$wm"
      wm_code=$?
      wm=""
      return 1
    fi
    sleep 0.05
  done
  return 0
}
# No session bus for the test: left to look for one itself, libdbus keeps memory that
# LeakSanitizer reports at exit (the windows need no bus).
export DBUS_SESSION_BUS_ADDRESS=disabled:
# An Xvfb that ends without reporting a display (now and then under heavy load, without a word in
# its output), and a display found taken, make the script start another server.
up=""
for attempt in 1 2 3 4 5 6; do
  if [ -n "$xvfb_log" ]; then rm -f "$xvfb_log"; fi
  start_xvfb
  stop_spoiled
  if [ -z "$num" ]; then
    # An Xvfb that ends without reporting a display (now and then under heavy load, without a
    # word in its output) is started again.
    echo "run-x11.sh: Xvfb ended without reporting a display (attempt $attempt); its output:" >&2
    cat "$xvfb_log" >&2
  else
    export DISPLAY=":$num"
    if ! own_server; then
      echo "run-x11.sh: another server answers on $DISPLAY (attempt $attempt); starting another" >&2
    elif ! no_window_manager; then
      echo "run-x11.sh: another program's window manager is on $DISPLAY (attempt $attempt); starting another server" >&2
    elif start_wm; then
      up=1
      break
    elif no_window_manager; then
      echo "run-x11.sh: the window manager (openbox) ended with code $wm_code before it came up on $DISPLAY; its output:" >&2
      cat "$xvfb_log" >&2
      exit 1
    else
      echo "run-x11.sh: another program's window manager came to $DISPLAY before ours (attempt $attempt); starting another server" >&2
    fi
    spoiled+=("$xvfb")
    xvfb=""
    continue
  fi
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
done
if [ -z "$up" ]; then
  echo "run-x11.sh: no display of its own came up" >&2
  exit 1
fi

export QT_QPA_PLATFORM=xcb
# In the background so that a signal to this script runs the traps at once.
"$@" &
test_pid=$!
wait "$test_pid"
rc=$?
# wait returns early (above 128) when a trapped signal arrives; the trap then exits.
exit "$rc"
