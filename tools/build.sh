#!/usr/bin/env bash
# Installs what is missing, then configures and builds the tree into build/ (or $LM_BUILD).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LM_BUILD:-$top/build}
"$top/tools/install-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build" --parallel "${LM_JOBS:-$(nproc)}"
