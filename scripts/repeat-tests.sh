#!/usr/bin/env bash
# Runs the whole test suite N times in a row (default 30) under parallel ctest, each run with the
# GoogleTest programs shuffled by a fresh seed, and stops at the first failing run, printing its
# seed so the order can be replayed:
#   GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=<seed> ctest -R <test> --output-on-failure
# Usage: scripts/repeat-tests.sh [N] [ctest arguments...]
# Environment: BUILD_DIR (default ./build, built beforehand), JOBS (ctest -j, default 8),
# KEEP_GOING=1 to run all N runs and count at the end how often each test failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=30
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  runs=$1
  shift
fi
jobs=${JOBS:-8}
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "repeat-tests.sh: no built tests in $build (run scripts/build.sh first)" >&2
  exit 2
fi
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qv-xdg.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"
export GTEST_SHUFFLE=1
cd "$build"
logs=$build/repeat-logs
rm -rf "$logs"
mkdir -p "$logs"
failed_runs=0
for ((run = 1; run <= runs; run++)); do
  # GoogleTest accepts seeds from 1 to 99999.
  seed=$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))
  export GTEST_RANDOM_SEED=$seed
  start=$SECONDS
  log=$logs/run-$run.log
  if ctest -j"$jobs" --output-on-failure "$@" >"$log" 2>&1; then
    echo "run $run/$runs (seed $seed): passed in $((SECONDS - start)) s"
    rm -f "$log"
    continue
  fi
  failed_runs=$((failed_runs + 1))
  echo "run $run/$runs FAILED (GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$seed); log: $log" >&2
  sed -n '/The following tests FAILED:/,$p' "$log" >&2
  if [ "${KEEP_GOING:-0}" != 1 ]; then
    exit 1
  fi
done
if [ "$failed_runs" -gt 0 ]; then
  echo "$failed_runs of $runs runs failed; failures per test:"
  # ctest lists each failed test as "<number> - <name> (<reason>)".
  cat "$logs"/run-*.log | sed -n '/The following tests FAILED:/,$p' |
    sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (\(.*\))$/\1 (\2)/p' | sort | uniq -c | sort -rn
  exit 1
fi
echo "all $runs runs passed"
