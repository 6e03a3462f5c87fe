#!/usr/bin/env bash
# Runs the desktop suites under one private X server; each test file starts its own
# program instances with private homes.
set -euo pipefail
cd "$(dirname "$0")/../.."
files=("$@")
[ ${#files[@]} -gt 0 ] || files=(tests/desktop/*.test.mjs)
exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  node --test --test-concurrency=1 --test-timeout=240000 "${files[@]}"
