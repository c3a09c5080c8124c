#!/usr/bin/env bash
# Builds everything and runs every test. Tests that need a window get a virtual display,
# started here; the rest run headless (SDL's offscreen driver, OpenAL's null device).
#   tools/test.sh            build and run the tests
#   tools/test.sh --extended also run the fuzz targets for a minute each
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LM_BUILD:-$top/build}
extended=0
[ "${1:-}" = "--extended" ] && extended=1

"$top/tools/build.sh"

export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null
export LM_EXTENDED=$extended
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600
