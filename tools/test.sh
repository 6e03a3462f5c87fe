#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Velnor and runs every test suite: C++ unit and GUI
# tests, front-end unit tests, browser tests against the fake notes service, and the
# desktop tests of the real program under Xvfb; then the unit and GUI tests again under the
# address and undefined-behaviour sanitizers, and every fuzz target for a fixed number of runs.
#
# Each stage prints its time as it ends ("time: <stage>: <seconds> s") and all of them again at
# the end. The sanitizer and fuzz builds run beside CTest at the lowest CPU and I/O priority, so
# that they take only what the tests leave: the desktop tests time key bursts and window
# managers, which a starved program fails. The last line is CTest's summary, or the stages that
# failed after it; any failure ends the run non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

times=$(mktemp)
trap 'rm -f "$times"' EXIT
# Runs "$@" as the stage $1 and notes its time; answers its exit status.
timed() {
  local stage=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  echo "time: $stage: $((SECONDS - start)) s$([ "$status" -eq 0 ] || echo " (failed with $status)")" | tee -a "$times"
  return "$status"
}
# The idle I/O class where the system grants it.
lowest_priority() {
  if ionice -c 3 true 2> /dev/null; then nice -n 19 ionice -c 3 "$@"; else nice -n 19 "$@"; fi
}

timed dependencies tools/install-deps.sh
timed build tools/build.sh
timed format-check cmake --build build --target format-check

side_log=build/sanitizer-fuzz-build.log
(
  timed "sanitizer build" lowest_priority tools/sanitize.sh build &&
    timed "fuzz build" lowest_priority tools/fuzz.sh --build
) > "$side_log" 2>&1 &
side=$!

failed=()
timed ctest bash -c 'set -o pipefail; cd build && ctest --output-on-failure --timeout 1500 -j"$(nproc)" "$@" | tee ctest.log' ctest "$@" || failed+=(ctest)
side_status=0
wait "$side" || side_status=$?
grep '^time: ' "$side_log" || true
if [ "$side_status" -ne 0 ]; then
  tail -n 50 "$side_log"
  failed+=("sanitizer or fuzz build (build/sanitizer-fuzz-build.log)")
else
  timed "sanitizer run" tools/sanitize.sh run || failed+=("sanitizer run")
  timed "fuzz run" tools/fuzz.sh --run || failed+=("fuzz run")
fi

echo "Stage times:"
sed 's/^time: /  /' "$times"
grep -E '^[0-9]+% tests passed' build/ctest.log || echo "CTest printed no summary"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
