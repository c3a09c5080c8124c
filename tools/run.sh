#!/usr/bin/env bash
# Builds what is needed and plays the demo game in game/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LM_BUILD:-$top/build}
"$top/tools/build.sh"
cd "$top"
exec "$build/bin/Lanternmoor" -g=game -window "$@"
