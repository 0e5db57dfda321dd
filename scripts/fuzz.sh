#!/usr/bin/env bash
# Builds one libFuzzer target with clang and runs it.
#   scripts/fuzz.sh TARGET SECONDS [CORPUS_DIR...]
# Crashes land in build-fuzz/artifacts/TARGET/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
target=${1:?usage: fuzz.sh TARGET SECONDS [CORPUS...]}
seconds=${2:-600}
shift 2 || true
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELDOR_FUZZ=ON -DVELDOR_GUI=OFF \
  -DVELDOR_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target "$target"
corpus=build-fuzz/corpus/$target
mkdir -p "$corpus" "build-fuzz/artifacts/$target"
build-fuzz/bin/"$target" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=1048576 \
  -artifact_prefix="build-fuzz/artifacts/$target/" "$corpus" "$@"
