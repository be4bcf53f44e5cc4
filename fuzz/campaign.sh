#!/usr/bin/env bash
# A fuzzing campaign over several sessions: runs every fuzz target (or the
# ones named) one after the other on one core, each for a time or a number
# of runs, with its corpus, and prints one row per target. Not part of the
# test command.
#
#   fuzz/campaign.sh [-t SECONDS | -r RUNS] [target...]     (default -t 600)
#
# Targets are named as their programs (fuzz_rules) or without the prefix.
# The committed seeds (fuzz/corpus/<name>) are only read; new inputs, crash
# inputs and the cumulative table (campaign/table.csv) stay in the fuzzing
# build folder, so the runs of each target add up over sessions. A crash
# ends the target's session: fix it, keep the minimized input as a seed,
# and the target's count starts again from zero at its next session.
# A fault counts only when its input fails again run on its own, with the
# sanitizer's full report (allocation stacks included) in the target's log.
# Set KESTRUNE_BUILD_WRAP to a command that the build runs under (a lock,
# nice) on a shared machine.
set -uo pipefail
cd "$(dirname "$0")/.."

budget=(-max_total_time=600)
while getopts "t:r:" option; do
  case $option in
    t) budget=(-max_total_time="$OPTARG") ;;
    r) budget=(-runs="$OPTARG") ;;
    *) echo "usage: $0 [-t SECONDS | -r RUNS] [target...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

build=build-fuzz
work=$build/campaign
table=$work/table.csv
wrap=(${KESTRUNE_BUILD_WRAP:-})

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ "${wrap[@]}" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVENDRA_SANITIZE=fuzzer -DVENDRA_BUILD_FUZZ=ON -DVENDRA_BUILD_TESTS=OFF -DVENDRA_BUILD_BENCH=OFF >/dev/null || exit 1
fi
"${wrap[@]}" cmake --build "$build" -j 1 >/dev/null || { echo "the fuzz targets do not build" >&2; exit 1; }

targets=()
for name in "${@:-}"; do
  [ -n "$name" ] && targets+=("$build/bin/fuzz_${name#fuzz_}")
done
[ ${#targets[@]} -gt 0 ] || targets=("$build"/bin/fuzz_*)

mkdir -p "$work"
[ -f "$table" ] || echo "target,runs,seconds,cov,ft,crashes" >"$table"

# field TARGET COLUMN: the target's cumulative figure, 0 when it has none.
field() {
  awk -F, -v t="$1" -v c="$2" '$1 == t { v = $c } END { print v + 0 }' "$table"
}

# The last value that libFuzzer printed for a name ("cov:", "ft:", ...).
last_figure() {
  grep -oE "$2 [0-9]+" "$1" | tail -1 | awk '{ print $2 + 0 }'
}

printf "%-20s %12s %9s %7s %7s %8s\n" target runs runs/s cov ft crashes
for program in "${targets[@]}"; do
  [ -x "$program" ] || { echo "no such target: $program" >&2; continue; }
  name=$(basename "$program")
  seeds=fuzz/corpus/${name#fuzz_}
  corpus=$work/corpus/$name
  # A log of its own per campaign, so that two can work one target, one a
  # core, sharing its corpus.
  log=$work/$name.$$.log
  mkdir -p "$corpus" "$work/crashes/$name"
  start=$(date +%s)
  # One worker, one core: libFuzzer's default; the -timeout catches hangs.
  # The sanitizer keeps no allocation stacks here: the recursive readers
  # give almost every input new ones, and their store, never freed, grew by
  # about a kilobyte a run until the process met libFuzzer's memory limit.
  before=$(ls "$work/crashes/$name" | wc -l)
  ASAN_OPTIONS=malloc_context_size=0 nice -n 15 "$program" "${budget[@]}" -max_len=70000 -timeout=30 \
    -print_final_stats=1 -artifact_prefix="$work/crashes/$name/" "$corpus" \
    $( [ -d "$seeds" ] && echo "$seeds" ) >"$log" 2>&1
  status=$?
  seconds=$(( $(date +%s) - start ))
  runs=$(last_figure "$log" "stat::number_of_executed_units:")
  [ "$runs" -gt 0 ] || runs=$(grep -oE "^#[0-9]+" "$log" | tail -1 | tr -d '#')
  runs=${runs:-0}
  cov=$(last_figure "$log" "cov:")
  ft=$(last_figure "$log" "ft:")
  # Two campaigns may run side by side, one a core: the table is read and
  # written under a lock.
  exec {lock}>"$table.lock"
  flock "$lock"
  crashes=$(field "$name" 6)
  total_runs=$(( $(field "$name" 2) + runs ))
  total_seconds=$(( $(field "$name" 3) + seconds ))
  # A crash, hang, leak or out-of-memory leaves an input behind; any other
  # ending (an interrupted run) only stops the session early.
  if [ "$status" -ne 0 ] && [ "$(ls "$work/crashes/$name" | wc -l)" -gt "$before" ]; then
    input=$(ls -t "$work/crashes/$name"/* | head -1)
    echo "--- the input run on its own:" >>"$log"
    if "$program" -timeout=30 "$input" >>"$log" 2>&1; then
      echo "$name: the session stopped on an input that passes on its own ($input, log: $log)" >&2
    else
      # The count starts again.
      crashes=$((crashes + 1)); total_runs=0; total_seconds=0
      echo "$name: found a fault, input in $work/crashes/$name/ (log: $log)" >&2
    fi
  fi
  grep -v "^$name," "$table" >"$table.new"
  echo "$name,$total_runs,$total_seconds,$cov,$ft,$crashes" >>"$table.new"
  mv "$table.new" "$table"
  exec {lock}>&-
  rate=$(( seconds > 0 ? runs / seconds : runs ))
  printf "%-20s %12s %9s %7s %7s %8s\n" "$name" "$total_runs" "$rate" "$cov" "$ft" "$crashes"
done
