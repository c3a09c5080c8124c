#!/usr/bin/env bash
# Builds everything and runs every test. Tests that need a window get a virtual display,
# started here; the rest run headless (SDL's offscreen driver, OpenAL's null device).
#   tools/test.sh            build and run the tests
#   tools/test.sh --extended also build and run the suite under AddressSanitizer and
#                            UndefinedBehaviorSanitizer, and run every fuzz target for a minute
# LM_JOBS sets how many compilers and tests run at once (all cores by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LM_BUILD:-$top/build}
jobs=${LM_JOBS:-$(nproc)}
extended=0
[ "${1:-}" = "--extended" ] && extended=1

LM_JOBS=$jobs "$top/tools/build.sh"

export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null
export LM_EXTENDED=$extended
# The games the tests play have a HOME of their own; a desktop's GTK settings given in the
# environment (a dark theme, a scale of two) would still change what a tool window looks like
# and where its controls are.
for name in $(compgen -e); do
  case $name in GTK_* | GDK_* | XDG_CONFIG_HOME) unset "$name" ;; esac
done

# run_suite BUILD [ctest arguments]: every test of the build folder under a virtual display.
# Every test must run: a skipped or disabled test hides what it was written to catch, and the
# display and devices the tests need are provided here. CTest lists the tests it did not run.
run_suite() {
  local folder=$1
  shift
  local log status=0
  log=$(mktemp)
  (cd "$folder" && xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure --parallel "$jobs" --timeout 600 --no-tests=error "$@" 2>&1) \
    | tee "$log" || status=$?
  if grep -q "The following tests did not run" "$log"; then
    echo "tools/test.sh: every test must run; these did not:" >&2
    sed -n '/The following tests did not run/,/^$/p' "$log" >&2
    if [ "$status" = 0 ]; then status=1; fi
  fi
  rm -f "$log"
  return "$status"
}

# Every test carries the label of its folder's area (tests/CMakeLists.txt gives it), so that
# `ctest -L <area>` runs an area whole: a test registered anywhere else would carry none.
check_labels() {
  local folder=$1 areas missing
  areas=$(cd "$top/tests" && for d in */; do [ -f "$d/CMakeLists.txt" ] && echo "${d%/}"; done | paste -sd'|')
  missing=$(cd "$folder" && ctest -N -LE "^($areas)\$" | grep -E '^ *Test +#' || true)
  if [ -n "$missing" ]; then
    echo "tools/test.sh: these tests carry no area label (the name of a folder in tests/):" >&2
    echo "$missing" >&2
    return 1
  fi
}

check_labels "$build"
run_suite "$build"
[ "$extended" = 1 ] || exit 0

# Extended, 1: the whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# in a folder of its own, leak detection on. Two lists in tests/sanitizers/ (see tests/README.md)
# adjust it, each line a test name pattern and its reason: exclude.txt, tests that cannot run
# under the sanitizers; no-leak-check.txt, tests run without LeakSanitizer (leaks of system
# libraries and of the never-finalised interpreter). lsan.supp suppresses the interpreter's own.
sanitize_build=${LM_SANITIZE_BUILD:-$build-sanitize}
if [ ! -f "$sanitize_build/build.ninja" ]; then
  cmake -S "$top" -B "$sanitize_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLM_SANITIZE=ON
fi
cmake --build "$sanitize_build" --parallel "$jobs"
patterns() { grep -Ev '^[[:space:]]*(#|$)' "$1" | awk '{print $1}' | paste -sd'|'; }
exclude=$(patterns "$top/tests/sanitizers/exclude.txt")
no_leaks=$(patterns "$top/tests/sanitizers/no-leak-check.txt")
(
  asan="abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$top/tests/sanitizers/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  status=0
  ASAN_OPTIONS="detect_leaks=1:$asan" run_suite "$sanitize_build" -E "^($exclude|$no_leaks)\$" || status=$?
  # Mesa's software renderer compiles shaders with LLVM, which frees with free() what it
  # allocated with new: the pairing check is off for these tests too.
  ASAN_OPTIONS="detect_leaks=0:alloc_dealloc_mismatch=0:$asan" \
    run_suite "$sanitize_build" -R "^($no_leaks)\$" -E "^($exclude)\$" || status=$?
  exit "$status"
)

# Extended, 2: every fuzz target, from a second build made with clang's libFuzzer, each run for
# LM_FUZZ_SECONDS (60) from its corpus in the repository (tests/fuzz/corpus/<reader>/) and the
# seeds the build wrote (fuzz/seeds/<reader>/), with the words of tests/fuzz/<reader>.dict when
# there is one. An input is a finding when it crashes, takes more than 2 s, or makes the
# process grow past 1 GB or ask for 512 MB at once: a slow or greedy input is a fault as a crash
# is. New inputs go to a scratch folder; a finding ends that target's run and leaves its input
# in the fuzz build folder, and the other targets still run; the run fails when any found one.
fuzz_build=${LM_FUZZ_BUILD:-$build-fuzz}
if [ ! -f "$fuzz_build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$fuzz_build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLM_FUZZ=ON
fi
cmake --build "$fuzz_build" --parallel "$jobs" --target fuzz_targets
found=()
for target in "$fuzz_build"/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  corpora=()
  for folder in "$top/tests/fuzz/corpus/$name" "$fuzz_build/fuzz/seeds/$name"; do
    [ -d "$folder" ] && corpora+=("$folder")
  done
  options=()
  [ -f "$top/tests/fuzz/$name.dict" ] && options+=("-dict=$top/tests/fuzz/$name.dict")
  scratch=$(mktemp -d)
  echo "Fuzzing $name for ${LM_FUZZ_SECONDS:-60} s"
  "$target" -max_total_time="${LM_FUZZ_SECONDS:-60}" -timeout=2 -rss_limit_mb=1024 \
    -malloc_limit_mb=512 "${options[@]}" -artifact_prefix="$fuzz_build/${name}-" \
    -print_final_stats=1 "$scratch" "${corpora[@]}" || found+=("$name")
  rm -rf "$scratch"
done
if [ "${#found[@]}" -gt 0 ]; then
  echo "tools/test.sh: fuzz findings (inputs in $fuzz_build): ${found[*]}" >&2
  exit 1
fi
