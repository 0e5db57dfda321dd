#!/usr/bin/env bash
# Builds one libFuzzer target with clang and runs it, nice'd, from its committed seeds
# (fuzz/corpus/TARGET) and what earlier runs found (build-fuzz/corpus/TARGET).
#   scripts/fuzz.sh TARGET SECONDS [CORPUS_DIR...]
# Crashes land in build-fuzz/artifacts/TARGET/; MAXLEN sets the longest input (1 MiB).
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
seeds=()
[ -d "fuzz/corpus/$target" ] && seeds+=("fuzz/corpus/$target")
nice -n 19 build-fuzz/bin/"$target" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len="${MAXLEN:-1048576}" \
  -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target/" "$corpus" "${seeds[@]}" "$@"
