#!/usr/bin/env bash
# Installs, on Debian 12, every package that building, running and testing the project needs.
# Only missing packages are installed; nothing is asked.
set -euo pipefail
packages=(
  g++ clang libclang-rt-14-dev cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-translations-l10n
  ffmpeg libxml2-utils xvfb xauth
  fonts-liberation2
  python3-dbusmock dbus dbus-x11 dosfstools
  at-spi2-core python3-pyatspi imagemagick
  clang-tidy clang-format procps
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
