#!/usr/bin/env bash
# Builds what the shell benchmark needs and prints its figures. SCRIPTOR_BUILD_DIR names
# the build folder (default build/).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export SCRIPTOR_BUILD_DIR="${SCRIPTOR_BUILD_DIR:-$ROOT/build}"
cmake --build "$SCRIPTOR_BUILD_DIR" -j "$(nproc)" --target scriptor bench_bare_webview bench_reply_clock >/dev/null
export SCRIPTOR_BIN="$SCRIPTOR_BUILD_DIR/scriptor"
if [ -n "${DISPLAY:-}" ]; then
  node "$ROOT/bench/shell.mjs"
else
  xvfb-run -a -s "-screen 0 1920x1080x24" node "$ROOT/bench/shell.mjs"
fi
