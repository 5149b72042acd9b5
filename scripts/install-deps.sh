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
# Wanted where the archive has it: clang-tidy 22 (Debian 12's security suite carries it) runs the
# same checks in well under half the time of the default one (14), which stays as the fallback.
wanted=(clang-tidy-22)
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
missing_wanted=()
for p in "${wanted[@]}"; do
  installed "$p" || missing_wanted+=("$p")
done
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt() {
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"
}
if ((${#missing[@]} + ${#missing_wanted[@]})); then
  apt update -qq
fi
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt install -y -qq --no-install-recommends "${missing[@]}"
fi
for p in "${missing_wanted[@]}"; do
  apt install -y -qq --no-install-recommends "$p" >/dev/null 2>&1 ||
    echo "install-deps: $p is not in the archive; the default version does its work"
done
