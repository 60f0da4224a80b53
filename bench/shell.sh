#!/usr/bin/env bash
# Builds what the shell benchmark needs and prints its figures. SCRIPTOR_BUILD_DIR names
# the build folder (default build/).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/lib/setup.sh"
ensure_packages "${APP_PACKAGES[@]}" "${DESKTOP_BENCH_PACKAGES[@]}"
ensure_node
export SCRIPTOR_BUILD_DIR="${SCRIPTOR_BUILD_DIR:-$BUILD_DIR}"
cmake --build "$SCRIPTOR_BUILD_DIR" -j "$(nproc)" --target scriptor bench_bare_webview bench_reply_clock >/dev/null
export SCRIPTOR_BIN="$SCRIPTOR_BUILD_DIR/scriptor"
with_desktop node "$ROOT/bench/shell.mjs"
