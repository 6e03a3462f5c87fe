#!/usr/bin/env bash
# Runs a command on a session bus of its own whose accessibility switch is on (at-spi2-core's
# bus launcher, started by the bus, `org.a11y.Status` `IsEnabled` set as GNOME and Orca set it),
# for the desktop benchmarks with accessibility on:
#   xvfb-run -a tests/bench/desktop/with-accessibility.sh node tests/bench/desktop/startup.mjs
# With ACCESSIBILITY=off the same bus and launcher, the switch off.
set -euo pipefail
if [ -z "${VELNOR_ACCESSIBILITY_BUS:-}" ]; then
  exec env VELNOR_ACCESSIBILITY_BUS=1 dbus-run-session -- "$0" "$@"
fi
enabled=true
[ "${ACCESSIBILITY:-on}" = off ] && enabled=false
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled "variant:boolean:$enabled" > /dev/null
exec "$@"
