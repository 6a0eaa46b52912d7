#!/usr/bin/env bash
# Installs what building, running and testing the program need, from Debian's packages.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config python3 zip
  libgtest-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libasound2-dev libfreetype-dev libfontconfig-dev libxcb-shm0-dev
  fonts-ipafont-gothic
  xvfb xauth xdotool x11-utils imagemagick
  weston qt6-wayland
  dpkg-dev lintian desktop-file-utils appstream
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64 wine64 locales nsis
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
