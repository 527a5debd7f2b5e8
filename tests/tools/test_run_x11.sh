#!/usr/bin/env bash
# tests/run-x11.sh beside another program that starts its own window manager on the display the
# script's Xvfb reported, as a program that looks for a free display by the lock files does (Xvfb
# holds none when it picks its own number): the script must still run its program on a display
# of its own, with its own window manager. The other program is played by a stand-in for Xvfb
# found first on the PATH: at its first start it runs the real server and, before passing the
# display number on, has another openbox come up there.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/qv-run-x11-test.XXXXXX)
rival=""
finish() {
  if [ -n "$rival" ]; then kill "$rival" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT

real_xvfb=$(command -v Xvfb) || { echo "Xvfb is not installed" >&2; exit 1; }
mkdir "$work/bin"
cat >"$work/bin/Xvfb" <<EOF
#!/usr/bin/env bash
# Later starts are plain ones.
if ! mkdir "$work/taken" 2>/dev/null; then exec "$real_xvfb" "\$@"; fi
# The number goes first to a relay that starts the other window manager and passes the number on
# once that one is up.
exec 8>&3
exec 3> >(
  read -r n
  DISPLAY=":\$n" openbox --sm-disable --startup "touch $work/rival-up" 8>&- >/dev/null 2>&1 &
  echo "\$!" >"$work/rival-pid"
  until [ -e "$work/rival-up" ] || ! kill -0 "\$!" 2>/dev/null; do sleep 0.05; done
  echo ":\$n" >"$work/rival-display"
  echo "\$n" >&8
)
exec 8>&-
exec "$real_xvfb" "\$@"
EOF
chmod +x "$work/bin/Xvfb"

out=$(PATH="$work/bin:$PATH" "$root/tests/run-x11.sh" sh -c 'echo "$DISPLAY"; xprop -root _OPENBOX_PID' 2>"$work/err")
rc=$?
rival=$(cat "$work/rival-pid" 2>/dev/null)
fail() {
  echo "FAILED: $1" >&2
  echo "run-x11.sh exited with $rc; its output:" >&2
  echo "$out" >&2
  cat "$work/err" >&2
  exit 1
}
[ -s "$work/rival-display" ] || fail "the other window manager did not come up on the first display"
[ "$rc" -eq 0 ] || fail "the program did not run"
display=$(sed -n 1p <<<"$out")
wm_pid=$(sed -n 's/^_OPENBOX_PID(CARDINAL) = //p' <<<"$out")
[ -n "$display" ] && [ "$display" != "$(cat "$work/rival-display")" ] ||
  fail "the program ran on the display the other window manager had taken ($display)"
[ -n "$wm_pid" ] && [ "$wm_pid" != "$rival" ] || fail "no window manager of the script's own ($wm_pid)"
echo "passed: the program ran on $display with the script's window manager (pid $wm_pid)"
