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
# Every test must run: a skipped or disabled test hides what it was written to catch, and the
# display and devices the tests need are provided here. CTest lists the tests it did not run.
ctest_log=$(mktemp)
trap 'rm -f "$ctest_log"' EXIT
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --no-tests=error 2>&1 \
  | tee "$ctest_log" || status=$?
if grep -q "The following tests did not run" "$ctest_log"; then
  echo "tools/test.sh: every test must run; these did not:" >&2
  sed -n '/The following tests did not run/,/^$/p' "$ctest_log" >&2
  if [ "$status" = 0 ]; then status=1; fi
fi
[ "$status" = 0 ] || exit "$status"

# Extended: the parsers' fuzz targets, from a second build made with clang's libFuzzer, each run
# for LM_FUZZ_SECONDS (60) from its corpus in the repository. New inputs go to a scratch folder;
# a finding stops the run and leaves its input in the fuzz build folder.
if [ "$extended" = 1 ]; then
  fuzz_build=${LM_FUZZ_BUILD:-$build-fuzz}
  if [ ! -f "$fuzz_build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$top" -B "$fuzz_build" -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLM_FUZZ=ON
  fi
  cmake --build "$fuzz_build" --parallel "$(nproc)" --target fuzz_targets
  for corpus in "$top"/tests/fuzz/corpus/*/; do
    name=$(basename "$corpus")
    scratch=$(mktemp -d)
    echo "Fuzzing $name for ${LM_FUZZ_SECONDS:-60} s"
    "$fuzz_build/fuzz/${name}_fuzz" -max_total_time="${LM_FUZZ_SECONDS:-60}" -rss_limit_mb=2048 \
      -artifact_prefix="$fuzz_build/${name}-" -print_final_stats=1 "$scratch" "$corpus"
    rm -rf "$scratch"
  done
fi
