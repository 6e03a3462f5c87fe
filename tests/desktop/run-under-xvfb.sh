#!/usr/bin/env bash
# Runs the desktop suites under one private X server; each test file starts its own
# program instances with private homes.
set -euo pipefail
cd "$(dirname "$0")/../.."
files=("$@")
[ ${#files[@]} -gt 0 ] || files=(tests/desktop/*.test.mjs)
# Auto-repeat is off (-r): on a loaded machine a key's release can come late enough for the
# server to repeat it, and one Down too many picks the wrong menu item.
exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp -r" \
  node --test --test-concurrency=1 --test-timeout=240000 "${files[@]}"
