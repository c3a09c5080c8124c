#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the demo and the tests need,
# when any of them is missing. Safe to run again: it does nothing then.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  python3.11 python3.11-dev
  libboost-dev libboost-python1.74-dev libboost-random-dev
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libegl1 libgles2
  glslang-dev glslang-tools spirv-tools libspirv-cross-c-shared-dev spirv-cross
  libopenal-dev libopenal1 libvorbis-dev libstb-dev zlib1g-dev libgtk-3-dev
  libgtest-dev libgmock-dev googletest libexpat1-dev
  xvfb xauth x11-xkb-utils xdotool zip unzip sox libsox-fmt-all vorbis-tools
  python3-pygame python3-pyglet
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
