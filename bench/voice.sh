#!/usr/bin/env bash
# Runs bench/voice.mjs (the microphone's frame pipeline and the delivery analysis) after
# installing what it needs: espeak-ng and sox speak and convert its audio, and the front end's
# packages (vite loads the modules measured).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/lib/setup.sh"
ensure_packages "${VOICE_BENCH_PACKAGES[@]}"
ensure_node
build_web >/dev/null
node "$ROOT/bench/voice.mjs" "$@"
