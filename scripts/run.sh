#!/usr/bin/env bash
# Installs what is missing, builds and starts the program. Extra arguments go to the program,
# for example: scripts/run.sh --folder ~/quorvel-data
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/bin/quorvel" "$@"
