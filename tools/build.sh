#!/usr/bin/env bash
# Configures and builds Velnor into build/ (the front end is built and embedded too).
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELNOR_WERROR="$werror" "$@" > /dev/null
cmake --build build -j"$(nproc)"
