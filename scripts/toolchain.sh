#!/usr/bin/env bash
# Proves, before any build, that the compilers can build and link what every
# leg of the test command builds: a one-line program in each mode. A mode
# that fails names the package that provides its runtime, so a missing
# package is one clear message and not a link error in the middle of a build.
set -uo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'int main() { return 0; }\n' > "$work/main.cpp"
printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' \
  > "$work/fuzz.cpp"

failed=0
# check LABEL PACKAGE COMPILER SOURCE FLAGS...
check() {
  local label=$1 package=$2 compiler=$3 source=$4; shift 4
  if ! "$compiler" -std=c++20 "$@" "$work/$source" -o "$work/a.out" >"$work/log" 2>&1; then
    echo "toolchain: $label cannot build and link a program (is $package installed?):"
    sed 's/^/  /' "$work/log" | head -5
    failed=1
  fi
}

check "g++" "build-essential" g++ main.cpp
check "g++ with the address and undefined-behaviour sanitizers" "libasan8, libubsan1 (gcc-12)" \
  g++ main.cpp -fsanitize=address,undefined
check "g++ with the thread sanitizer" "libtsan2 (gcc-12)" g++ main.cpp -fsanitize=thread
check "clang++ with libFuzzer and the address sanitizer" "libclang-rt-dev" \
  clang++ fuzz.cpp -fsanitize=fuzzer,address,undefined
exit $failed
