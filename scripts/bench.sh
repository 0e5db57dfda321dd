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
for b in "$@"; do
  echo "== $b"
  # Several benchmarks draw real windows or start the viewer: give each a virtual display when there is none.
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "build-bench/bin/$b"
  else
    "build-bench/bin/$b"
  fi
done
