#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again:
# apt-get runs only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config mold lld python3
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libsqlite3-dev nlohmann-json3-dev libssl-dev
  libmicrohttpd-dev libqrencode-dev
  libgtest-dev libgmock-dev libbenchmark-dev tzdata sqlite3
  fonts-inter fonts-jetbrains-mono fonts-noto-cjk
  g++-mingw-w64-x86-64
  xvfb xauth fluxbox openbox xdotool
  clang libclang-rt-14-dev
  rclone apache2 apache2-utils
  zbar-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
