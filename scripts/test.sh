#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the plain build
# (warnings as errors, checked standard library), the sanitizer builds of
# the core, and short fuzzing runs. Ends with one line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
# The same run whatever the caller's environment: a UTF-8 locale for the
# tools (the program's own runs start in C on purpose), no display of the
# caller's (the window tests bring their own), and a home folder.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE DISPLAY WAYLAND_DISPLAY
[ -n "${HOME:-}" ] || export HOME=$(mktemp -d)
bash scripts/deps.sh || { echo "0 passed, 1 failed"; exit 1; }
bash scripts/toolchain.sh || { echo "0 passed, 1 failed"; exit 1; }

JOBS=$(nproc)
passed=0 failed=0

# build DIR [cmake options...]
build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null &&
    cmake --build "$dir" -j "$JOBS"
}

# run_ctest DIR [ctest options...]: adds the counts of one ctest run.
run_ctest() {
  local dir=$1; shift
  local log
  log=$(mktemp)
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" --timeout 600 "$@" 2>&1 | tee "$log"
  local total fails
  total=$(sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/p' "$log" | tail -1)
  fails=$(sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/p' "$log" | tail -1)
  if [ -z "$total" ]; then
    grep -q "No tests were found" "$log" || failed=$((failed + 1))
  else
    passed=$((passed + total - fails)); failed=$((failed + fails))
  fi
  rm -f "$log"
}

step() { echo; echo "=== $* ==="; }

step "build (warnings as errors, checked library)"
if build build -DVENDRA_WERROR=ON -DVENDRA_ASSERTIONS=ON; then
  run_ctest build
else
  failed=$((failed + 1))
fi

step "address and undefined-behaviour sanitizers"
if build build-asan -DCMAKE_BUILD_TYPE=Debug -DVENDRA_SANITIZE=address -DVENDRA_BUILD_BENCH=OFF; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest build-asan -L sanitize
else
  failed=$((failed + 1))
fi

step "thread sanitizer"
if build build-tsan -DCMAKE_BUILD_TYPE=Debug -DVENDRA_SANITIZE=thread -DVENDRA_BUILD_BENCH=OFF; then
  TSAN_OPTIONS=halt_on_error=1 run_ctest build-tsan -L tsan
else
  failed=$((failed + 1))
fi

if command -v clang++ >/dev/null; then
  step "fuzzing (short bounded runs)"
  if CC=clang CXX=clang++ build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENDRA_SANITIZE=fuzzer \
       -DVENDRA_BUILD_FUZZ=ON -DVENDRA_BUILD_TESTS=OFF -DVENDRA_BUILD_BENCH=OFF; then
    for f in build-fuzz/bin/fuzz_*; do
      [ -x "$f" ] || continue
      name=$(basename "$f"); seeds=fuzz/corpus/${name#fuzz_}
      # New inputs go to the build folder; the committed seeds are only read.
      mkdir -p "build-fuzz/corpus/$name"
      echo "fuzzing $name"
      if "$f" -max_total_time=20 -max_len=70000 -print_final_stats=0 "build-fuzz/corpus/$name" \
           $( [ -d "$seeds" ] && echo "$seeds" ) >"build-fuzz/$name.log" 2>&1; then
        passed=$((passed + 1))
      else
        tail -40 "build-fuzz/$name.log"; failed=$((failed + 1))
      fi
    done
  else
    failed=$((failed + 1))
  fi
fi

echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
