#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs them.
#   tools/fuzz.sh                   every target: its corpus, then VELNOR_FUZZ_RUNS inputs (20000)
#   tools/fuzz.sh TARGET [SECONDS]  one target for longer (default 600 s)
#   tools/fuzz.sh --build | --run   every target: only its build, or only its run on that build
# New inputs land in build-fuzz/found/TARGET; a crash leaves its input there as crash-*, to be
# fixed and then added to tests/fuzz/corpus/TARGET as a regression case.
set -euo pipefail
cd "$(dirname "$0")/.."
# Warnings are held to -Werror by the normal build; under the sanitizers' instrumentation gcc
# reports flow warnings that are not there (-Wmaybe-uninitialized inside std::variant).
werror=OFF

export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

step=all
case "${1:-}" in
  --build) step=build; shift ;;
  --run) step=run; shift ;;
esac

targets=()
for file in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$file" .cpp)"); done
[ $# -gt 0 ] && targets=("$1")

if [ "$step" != run ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELNOR_FUZZ=ON \
    -DVELNOR_BUILD_TESTS=OFF -DVELNOR_WERROR="$werror" > /dev/null
  cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"
fi
if [ "$step" = build ]; then exit 0; fi

for target in "${targets[@]}"; do
  found="build-fuzz/found/$target"
  mkdir -p "$found"
  limit=(-runs="${VELNOR_FUZZ_RUNS:-20000}")
  [ $# -gt 0 ] && limit=(-max_total_time="${2:-600}")
  log="build-fuzz/found/$target.log"
  if ! (cd "$found" && "../../tests/fuzz/$target" "${limit[@]}" -max_len=4096 -timeout=10 \
          -print_final_stats=1 . "../../../tests/fuzz/corpus/$target") > "$log" 2>&1; then
    cat "$log"
    echo "fuzz: $target found a fault; its input is in $found" >&2
    exit 1
  fi
  seeds=$(find "tests/fuzz/corpus/$target" -type f | wc -l)
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log")
  corpus=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -n 1)
  echo "fuzz: $target: $runs runs, $seeds seeds, final ${corpus:-corp: ?}"
done
