#!/usr/bin/env bash
# Runs one test program on its own Xvfb display with the openbox window manager.
set -u
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qv-xdg.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
fifo=$(mktemp -u /tmp/qv-xvfb.XXXXXX); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 10 num <"$fifo"; rm -f "$fifo"
if [ -z "${num:-}" ]; then echo "Xvfb did not start"; kill $xvfb 2>/dev/null || true; exit 1; fi
export DISPLAY=":$num"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
export QT_QPA_PLATFORM=xcb
"$@"
rc=$?
kill $wm 2>/dev/null || true
kill $xvfb 2>/dev/null || true
wait $wm 2>/dev/null || true
wait $xvfb 2>/dev/null || true
exit $rc
