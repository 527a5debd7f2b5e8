#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless
# (Qt's offscreen platform; X11 tests each get their own Xvfb display with openbox).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qv-xdg.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"
cd "${BUILD_DIR:-$root/build}"
ctest --output-on-failure -j"$(nproc)" "$@"
