#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Velnor and starts it. Without --server, it also
# starts the fake notes service (a test double, in memory) with a demo account and
# prints its address to enter on the sign-in page. On a machine without a display the
# program runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# The program as shipped, without the test build's stand-ins.
tools/build.sh -DVELNOR_TEST_SEAMS=OFF

if [ "${1:-}" != "--server" ]; then
  port=8787
  node tests/fake-notes-service/server.mjs --port "$port" --demo &
  service=$!
  trap 'kill $service 2>/dev/null || true' EXIT
  sleep 1
fi

if [ -z "${DISPLAY:-}" ]; then
  echo "No display: running Velnor under Xvfb (nothing is shown on screen)."
  xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" build/src/velnor
else
  build/src/velnor
fi
