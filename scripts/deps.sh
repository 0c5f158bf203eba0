#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build and run Pomari; with
# --tests also those that only the tests, benchmarks and packaging need.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev
  qt6-translations-l10n libqt6svg6 qt6-qpa-plugins qt6-tools-dev qt6-l10n-tools
  fonts-ipafont-gothic tzdata
  desktop-file-utils shared-mime-info
  libmecab-dev mecab-ipadic-utf8
)
if [ "${1:-}" = --tests ]; then
  packages+=(
    pkg-config qt6-tools-dev-tools qt6-svg-dev librsvg2-bin
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth xdotool libsm-dev libice-dev
    xdg-utils libfile-mimeinfo-perl libglib2.0-bin file dpkg-dev
    appstream lintian man-db poppler-utils
  )
fi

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
