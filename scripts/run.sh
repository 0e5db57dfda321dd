#!/usr/bin/env bash
# Builds VELDOR and starts it on the given paths (the bundled demo study when none are given).
# Without a display, run it as: xvfb-run -a bash scripts/run.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
exec build/bin/veldor "$@"
