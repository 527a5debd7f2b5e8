#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless (Qt's offscreen platform; X11
# tests each get their own Xvfb display with openbox), the GoogleTest programs in a shuffled order
# whose seed is printed. Then builds a second tree with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan, or $ASAN_BUILD_DIR) and runs the whole suite there.
# Both runs must pass. QV_SANITIZE=0 skips the sanitizer run. Extra arguments go to both ctest runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
# The libraries compile in batches: each source file is compiled once more on its own, for syntax
# only, so a file that leans on an include of an earlier file of its batch fails here.
python3 "$root/tools/compile_alone.py" --build "${BUILD_DIR:-$root/build}" --jobs "$(nproc)"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qv-xdg.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"
jobs=$(nproc)

# A shuffled order fails the run when a test depends on another one; the seed replays it:
#   GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=<seed> ctest -R <test> --output-on-failure
export GTEST_SHUFFLE=1
export GTEST_RANDOM_SEED=${GTEST_RANDOM_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
echo "test order: GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$GTEST_RANDOM_SEED"

# A test that skips passes without testing anything: a skip fails the run unless its test is
# listed here with the reason it gives ("<Suite.Test, wildcards allowed>|<reason>"). The X11
# tests skip without the xcb platform ("needs the xcb platform", "needs an X display"), which
# tests/run-x11.sh always gives them, so a skip there means a broken display.
# The full and read-only disk cases mount a small file system of their own (or a folder over
# itself, read-only), which a machine that refuses a private mount namespace (a container without
# the right) cannot give them.
allowed_skips=(
  "FileErrors.AFullOrReadOnlyDiskReadsAsOneMessageOnEveryRoadThatWrites|needs a file system of its own (a mount namespace)"
  "DatabaseTest.AFileThatMayOnlyBeReadSaysSoInOneSentence|needs a mount namespace of its own"
  "SenderTest.ASendFromAFileThatMayOnlyBeReadPastesWithoutABox|needs a mount namespace of its own"
  "BrowseDbTest.ATypeUseCountOnAFileThatMayOnlyBeReadIsSkipped|needs a mount namespace of its own"
)
check_skips() {
  python3 "$root/tools/skipped_tests.py" "$1/Testing/Temporary/LastTest.log" ${allowed_skips[@]+"${allowed_skips[@]}"}
}

build=${BUILD_DIR:-$root/build}
start=$SECONDS
(cd "$build" && ctest --output-on-failure -j"$jobs" "$@")
check_skips "$build"
echo "tests passed in $((SECONDS - start)) s"

if [ "${QV_SANITIZE:-1}" = 0 ]; then
  exit 0
fi
asan=${ASAN_BUILD_DIR:-$root/build-asan}
start=$SECONDS
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
fi
generator=()
if [ ! -f "$asan/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$asan" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON -DQV_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
cmake --build "$asan" -j"$jobs"
echo "sanitizer build took $((SECONDS - start)) s"
# Qt keeps some allocations until exit on purpose (plugins, fonts): leaks are not checked.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
start=$SECONDS
(cd "$asan" && ctest --output-on-failure -j"$jobs" "$@")
check_skips "$asan"
echo "sanitizer tests passed in $((SECONDS - start)) s"
