#!/usr/bin/env bash
# The sanitizer layer: the unit and GUI tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/, then every fuzz target (clang, libFuzzer) run
# over its seed corpus and a fixed number of generated inputs (tools/fuzz.sh). Any finding
# fails the run. Expects the packages of tools/install-deps.sh.
#   tools/sanitize.sh        all of it
#   tools/sanitize.sh build  only the sanitizer build of the unit and GUI tests
#   tools/sanitize.sh run    only their run, on that build
set -euo pipefail
cd "$(dirname "$0")/.."
# Warnings are held to -Werror by the normal build; under the sanitizers' instrumentation gcc
# reports flow warnings that are not there (-Wmaybe-uninitialized inside std::variant).
werror=OFF

# new_delete_type_mismatch is off: Chromium inside Qt WebEngine frees an object of its own
# through a base of another size when a web page goes (WebContentsAdapter), which ASan cannot
# suppress by library; every other check stays on.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:new_delete_type_mismatch=0
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

step=${1:-all}
if [ "$step" = all ] || [ "$step" = build ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELNOR_SANITIZE=ON \
    -DVELNOR_WERROR="$werror" > /dev/null
  cmake --build build-asan -j"$(nproc)" --target velnor_unit_tests velnor_gui_tests
fi
if [ "$step" = all ] || [ "$step" = run ]; then
  # One process per binary: under the sanitizers most of a test process's time is its start.
  build-asan/tests/cpp/velnor_unit_tests --gtest_brief=1
  build-asan/tests/cpp/velnor_gui_tests --gtest_brief=1
fi

if [ "$step" = all ]; then tools/fuzz.sh; fi
