#!/usr/bin/env bash
# Installs what building, running and testing Velnor needs on Debian 12, then the
# front end's packages from the lockfile.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-webchannel-dev libqt6dbus6
  libbrotli-dev libsodium-dev libxcb1-dev libxcb-sync-dev libx11-dev
  libgtest-dev libgmock-dev clang-format clang libclang-rt-14-dev python3
  xvfb xauth xdotool xclip x11-utils x11-xkb-utils xkb-data trayer openbox mutter dbus dbus-x11 dunst chromium minisign strace
  desktop-file-utils at-spi2-core python3-gi gir1.2-atspi-2.0
  qt6-webengine-dev-tools hunspell-en-us hunspell-de-de
  ca-certificates openssl faketime poppler-utils
)
# The Wayland client library the program asks a compositor for its seat with; for the desktop
# tests a KDE Plasma Wayland session (KWin headless with XWayland, the desktop's portal with KDE's
# backend, Qt's Wayland plugin, what the tests' fake-input client is built from) and weston, a
# compositor without a keyboard. Their recommendations would bring a whole desktop.
wayland_packages=(
  libwayland-dev libwayland-bin
  kwin-wayland xwayland libkf5service-bin xdg-desktop-portal xdg-desktop-portal-kde qt6-wayland
  plasma-wayland-protocols weston
)
# Without what it recommends: Orca, for the screen-reader test, runs with no braille display.
lean_packages=(orca)
missing_of() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_wayland < <(missing_of "${wayland_packages[@]}")
mapfile -t missing_lean < <(missing_of "${lean_packages[@]}")
if [ ${#missing[@]} -gt 0 ] || [ ${#missing_wayland[@]} -gt 0 ] || [ ${#missing_lean[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  [ ${#missing[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
  [ ${#missing_wayland[@]} -eq 0 ] ||
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing_wayland[@]}"
  [ ${#missing_lean[@]} -eq 0 ] ||
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing_lean[@]}"
fi

command -v node > /dev/null || { echo "Node.js 20 with npm is needed (not found)" >&2; exit 1; }

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
