#!/usr/bin/env bash
# Installs the Debian packages Tarn builds and tests with; returns at once when all are present.
set -euo pipefail
packages=(cmake ninja-build ccache g++ pkg-config qtbase5-dev libqt5opengl5-dev
          qt5-image-formats-plugins libglu1-mesa-dev libtiff-dev lib3ds-dev libeigen3-dev
          googletest libgtest-dev libbenchmark-dev xvfb xauth fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
