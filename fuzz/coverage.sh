#!/usr/bin/env bash
# Line and region coverage of our own picture code by each fuzz target's
# corpus (the kept corpus and the fixtures), with clang's source-based
# coverage. Usage: fuzz/coverage.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/coverage}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DVIRESKA_BUILD_TESTS=OFF -DVIRESKA_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
    -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" --target fuzz_bmp fuzz_jpeg >/dev/null
for target in bmp jpeg; do
    data=$root/tests/data/$([ $target = bmp ] && echo bmpsuite || echo jpeg)
    LLVM_PROFILE_FILE="$build/$target.profraw" "$build/fuzz/fuzz_$target" \
        "$root/fuzz/corpus/$target" "$data" >/dev/null
    llvm-profdata-14 merge -o "$build/$target.profdata" "$build/$target.profraw"
    echo "== fuzz_$target"
    llvm-cov-14 report "$build/fuzz/fuzz_$target" -instr-profile="$build/$target.profdata" \
        "$root/decoders/" "$root/picture/" | sed "s|$root/||"
done
