#!/usr/bin/env bash
# Configures and builds Velnor into build/ (the front end is built and embedded too), as a
# test build: the program takes the desktop tests' stand-ins (VELNOR_TEST_SEAMS).
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELNOR_WERROR="$werror" -DVELNOR_TEST_SEAMS=ON "$@" > /dev/null
cmake --build build -j"$(nproc)"
