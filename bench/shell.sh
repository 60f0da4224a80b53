#!/usr/bin/env bash
# Builds what the shell benchmark needs and prints its figures.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmake --build "$ROOT/build" -j "$(nproc)" --target scriptor bench_bare_webview >/dev/null
if [ -n "${DISPLAY:-}" ]; then
  node "$ROOT/bench/shell.mjs"
else
  xvfb-run -a -s "-screen 0 1920x1080x24" node "$ROOT/bench/shell.mjs"
fi
