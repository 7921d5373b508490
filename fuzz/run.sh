#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while, starting
# from its seed corpus in fuzz/corpus/<target>. New inputs go to a working
# corpus in the build folder, never into the sources; crashing inputs are
# kept in <build>/artifacts/<target>/. Prints one line per target:
#   fuzz items: 1234567 runs, 0 crashes
# and exits non-zero when any target crashed, hung or ran out of memory.
#
# A target's fuzz/<target>.options, when there is one, holds more libFuzzer
# flags for it (a dictionary, a longer input).
#
# Usage: fuzz/run.sh [seconds per target, default 60] [target ...]
# The build folder is $FUZZ_BUILD_DIR, default build-fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
build="${FUZZ_BUILD_DIR:-build-fuzz}"
if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*.cc; do
    name="$(basename "$source" .cc)"
    targets+=("$name")
  done
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -DPELKORN_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"$(nproc)" --target pelkorn_fuzz >/dev/null

failed=0
for name in "${targets[@]}"; do
  if [ ! -x "$build/fuzz_$name" ]; then
    # The league's target needs its libraries (tools/packages.sh test).
    echo "fuzz $name: not built (the door was built without its libraries)"
    continue
  fi
  work="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  log="$build/fuzz_$name.log"
  mkdir -p "$work" "$artifacts"
  options=()
  if [ -f "fuzz/$name.options" ]; then
    read -r -a options <"fuzz/$name.options"
  fi
  # Fork mode carries on after a crash, so the figure counts them all.
  status=0
  "$build/fuzz_$name" "${options[@]}" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 \
    -ignore_ooms=1 -timeout=10 -max_total_time="$seconds" \
    -artifact_prefix="$artifacts/" "$work" "fuzz/corpus/$name" \
    >"$log" 2>&1 || status=$?
  # The last progress line: "#RUNS: cov: ... oom/timeout/crash: O/T/C ...".
  line="$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 || true)"
  runs=0 ooms=0 timeouts=0 crashes=0
  if [ -n "$line" ]; then
    runs="$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$line")"
    read -r ooms timeouts crashes < <(sed -E \
      's#.*oom/timeout/crash: ([0-9]+)/([0-9]+)/([0-9]+).*#\1 \2 \3#' <<<"$line")
  fi
  extra=""
  if [ "$timeouts" -gt 0 ] || [ "$ooms" -gt 0 ]; then
    extra=" ($timeouts hangs, $ooms out of memory)"
  fi
  echo "fuzz $name: $runs runs, $crashes crashes$extra"
  if [ "$status" -ne 0 ] || [ -z "$line" ] ||
     [ $((crashes + timeouts + ooms)) -gt 0 ]; then
    failed=1
    echo "  see $log and $artifacts/"
  fi
done
exit "$failed"
