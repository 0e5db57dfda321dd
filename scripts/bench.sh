#!/usr/bin/env bash
# Builds the benchmarks (optimised, without tests) and runs each one, or the ones named.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDOR_BENCH=ON -DVELDOR_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)"
bash scripts/fetch-test-data.sh build-bench/testdata
export VELDOR_TESTDATA=$top/build-bench/testdata VELDOR_BIN=$top/build-bench/bin
if [ $# -eq 0 ]; then set -- $(ls build-bench/bin | grep '^bench_' || true); fi
for b in "$@"; do echo "== $b"; "build-bench/bin/$b"; done
