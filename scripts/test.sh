#!/usr/bin/env bash
# Builds everything and runs every test. Installs what it needs first.
#   VELDOR_SANITIZE=1 builds and tests with the address and undefined-behaviour sanitizers.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh

build=build
flags=()
if [ "${VELDOR_SANITIZE:-0}" = 1 ]; then
  build=build-asan
  flags+=(-DVELDOR_SANITIZE=ON)
  # System libraries (D-Bus, fontconfig, Mesa) keep allocations for the life of the process.
  export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
bash scripts/fetch-test-data.sh "$build/testdata"

# Drawing tests need an X display; one virtual screen serves the whole run. Without
# -noreset the server resets whenever its last client leaves, and a test connecting
# during the reset fails to open the display.
cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --output-on-failure -j "$(nproc)" --timeout 900
