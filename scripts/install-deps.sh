#!/usr/bin/env bash
# Installs the Debian packages Tarn builds and tests with, and one locale that writes
# decimals with a comma (the tests check that file text ignores the user's locale);
# returns at once when all are present.
set -euo pipefail
packages=(cmake ninja-build ccache g++ pkg-config qtbase5-dev libqt5opengl5-dev
          qt5-image-formats-plugins libglu1-mesa-dev libtiff-dev lib3ds-dev libeigen3-dev
          googletest libgtest-dev libbenchmark-dev xvfb xauth libx11-dev fonts-dejavu-core locales
          # Header-only; only the boolean benchmark compares against its corefinement.
          libcgal-dev
          # The exchange tests read Tarn's files back with independent readers (assimp, and
          # povray for the POV export); the OBJ benchmark compares with a parse-only reader.
          libassimp-dev libtinyobjloader-dev povray
          # The COLLADA writer builds its document with TinyXML.
          libtinyxml-dev
          # Header-only; only the soft-selection benchmark compares against them.
          libnanoflann-dev libboost-graph-dev
          # Only the manipulator drag benchmark compares with its stencil evaluation.
          libosd-dev
          # Only the selection-sync benchmark's linear baseline walks an OpenMesh mesh.
          libopenmesh-dev)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# German writes 1,5: generated once, only when no such locale is there yet.
comma_locale="de_DE.UTF-8"
installed="$(locale -a 2>/dev/null || true)"
if ! grep -qix 'de_DE\.utf-\{0,1\}8' <<<"$installed"; then
  echo "Generating the locale $comma_locale"
  if grep -q "^# *$comma_locale UTF-8" /etc/locale.gen 2>/dev/null; then
    $SUDO sed -i "s/^# *\($comma_locale UTF-8\)/\1/" /etc/locale.gen
  elif ! grep -q "^$comma_locale UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "$comma_locale UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen
fi
