#!/usr/bin/env bash
# Builds what is needed and plays the demo game. The build lays the game out in
# <build>/game: a copy of game/ with the generated assets (fonts, textures, materials,
# sounds) over it, so the source tree stays free of generated files. The launcher runs in
# the build folder, so its current-folder files (screenshots, crash dumps) land there too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LM_BUILD:-$top/build}
"$top/tools/build.sh"
build=$(cd "$build" && pwd)
cd "$build"
exec "$build/bin/Lanternmoor" -g=game -window "$@"
