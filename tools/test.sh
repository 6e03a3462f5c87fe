#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Velnor and runs every test suite: C++ unit and GUI
# tests, front-end unit tests, browser tests against the fake notes service, and the
# desktop tests of the real program under Xvfb; then the unit and GUI tests again under the
# address and undefined-behaviour sanitizers, and every fuzz target for a fixed number of runs.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
cmake --build build --target format-check
(cd build && ctest --output-on-failure --timeout 1500 -j"$(nproc)" "$@")
tools/sanitize.sh
