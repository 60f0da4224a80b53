#!/usr/bin/env bash
# Runs one benchmark of the real window (a file of bench/, e.g. typing-desktop-bench.mjs,
# autosave-bench.mjs or images-desktop-bench.mjs, with its arguments) after installing and building what it needs.
# SCRIPTOR_BUILD_DIR names the build folder (default build/).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/lib/setup.sh"
[ $# -ge 1 ] || { echo "usage: bench/desktop.sh BENCH-FILE [ARGUMENT...]"; exit 2; }
ensure_packages "${APP_PACKAGES[@]}" "${DESKTOP_BENCH_PACKAGES[@]}"
ensure_node
export SCRIPTOR_BUILD_DIR="${SCRIPTOR_BUILD_DIR:-$BUILD_DIR}"
cmake --build "$SCRIPTOR_BUILD_DIR" -j "$(nproc)" --target scriptor bench_bare_webview >/dev/null
export SCRIPTOR_BIN="$SCRIPTOR_BUILD_DIR/scriptor"
bench="$ROOT/bench/$(basename "$1")"
case "$bench" in
  *.ts) with_desktop node -e "import('$ROOT/web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('$bench'))" "$bench" "${@:2}" ;;
  *) with_desktop node "$bench" "${@:2}" ;;
esac
