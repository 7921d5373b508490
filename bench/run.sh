#!/usr/bin/env bash
# Runs every benchmark of a release build folder and prints the figures
# with their budgets, then the table of them all. Exits non-zero when a
# budget is not met. Usage: bench/run.sh [build folder] (build-bench).
set -u -o pipefail

dir=${1:-build-bench}
table=$(mktemp)
trap 'rm -f "$table"' EXIT
status=0

section() {
  printf '\n== %s\n' "$1" >&2
}

# Figure lines go to the table; details stay on standard error.
measure() {
  "$@" | tee -a "$table" || status=1
}

section "Bytes and writes on the line, drawing by drawing (fake platform)"
measure "$dir/line_bytes_perftest"

section "The door beside the floor, through forkpty: start-up, memory, keys (also on a device line with a console), system calls, console bytes, idle nodes (about 2 minutes)"
measure "$dir/floor_perftest" --binary "$dir/pelkorn" --floor "$dir/pelkorn_floor"

section "What grows with the callers: PELKORN.DAT of 1,000 to 1,000,000, each figure beside the floor reading the file once (about 10 seconds)"
measure "$dir/scale_perftest" --binary "$dir/pelkorn" --floor "$dir/pelkorn_floor"

section "The door on a device line and a console: floods of every kind beside the floor, the end of a visit in a flood, writes per text (about 2 minutes)"
measure "$dir/door_perftest" --binary "$dir/pelkorn" --floor "$dir/pelkorn_floor"

if [ -x "$dir/score_file_perftest" ]; then
  section "PELKORN.DAT of 10,000 callers (Google Benchmark)"
  measure "$dir/score_file_perftest"
else
  echo "score_file_perftest was not built: Google Benchmark (libbenchmark-dev) is missing" >&2
  status=1
fi

if [ -x "$dir/league_perftest" ]; then
  section "The league's sync: 100 boards of 1,000 callers each"
  measure "$dir/league_perftest" --binary "$dir/pelkorn"
else
  echo "league_perftest was not built: the league's libraries (nlohmann-json3-dev, libsodium-dev) are missing" >&2
  status=1
fi

met=$(grep -c ' MET$' "$table")
missed=$(grep -c ' NOT MET$' "$table")
printf '\n== PELKORN OIL benchmark: %d budgets met, %d not met\n' "$met" "$missed"
cat "$table"
exit $status
