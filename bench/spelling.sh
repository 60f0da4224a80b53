#!/usr/bin/env bash
# The spell checker against the hunspell command for six languages: verdicts, suggestions,
# words per second, suggestion latency and load time (bench/spelling-bench.ts). Installs the
# dictionaries, word lists and hunspell's tools first.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/lib/setup.sh"
ensure_packages hunspell hunspell-tools hunspell-it hunspell-en-us hunspell-de-de hunspell-fr hunspell-es hunspell-ru \
  witalian wamerican wngerman wfrench wspanish
ensure_node
[ -d "$ROOT/web/node_modules" ] || npm --prefix "$ROOT/web" ci --no-audit --no-fund
cd "$ROOT"
node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/spelling-bench.ts'))"
