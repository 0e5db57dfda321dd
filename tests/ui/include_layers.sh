#!/usr/bin/env bash
# Fails, naming each file and line, when a layer includes one above it: the subsystems' cores and
# windows (src/volume, src/net, src/analysis) and the window kit (src/ui) never include view/ or app/.
# Usage: include_layers.sh SOURCE_DIR
set -euo pipefail
src="$1/src"
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](view|app)/' \
          "$src/volume" "$src/net" "$src/analysis" "$src/ui" || true)
if [ -n "$found" ]; then
  echo "includes of view/ or app/ below them:"
  echo "${found//$src\//src/}"
  exit 1
fi
echo "no include of view/ or app/ under src/volume, src/net, src/analysis, src/ui"
