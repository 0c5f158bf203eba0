#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Pomari.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-translations-l10n qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-charts-dev
  libqt6opengl6-dev librsvg2-bin
  fonts-ipafont-gothic tzdata
  libgtest-dev libbenchmark-dev
  libmecab-dev mecab-ipadic-utf8
  clang libclang-rt-14-dev
  xvfb xauth xdotool libsm-dev libice-dev
  desktop-file-utils shared-mime-info xdg-utils
  libfile-mimeinfo-perl libglib2.0-bin file dpkg-dev
  appstream lintian man-db poppler-utils
)

missing=()
for package in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" = 'install ok installed' ] \
    || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
