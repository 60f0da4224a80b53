#!/usr/bin/env bash
# The Word layout benchmark: our page numbers against LibreOffice's layout over a generated
# corpus, with the time the page numbers cost (bench/docx-layout/oracle.mjs). Installs what it
# needs first; names of documents as arguments measure only those.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/lib/setup.sh"
# LibreOffice and poppler read the files; the fonts are the metric-compatible stand-ins
# LibreOffice lays Times New Roman, Arial, Calibri, Cambria and Palatino Linotype out in, and
# font tools make the web fonts of the front end into files it can use; Chromium exports them.
ensure_packages libreoffice-writer-nogui poppler-utils fonts-liberation2 fonts-crosextra-carlito \
  fonts-crosextra-caladea fonts-dejavu-extra fonts-urw-base35 python3-fonttools python3-brotli chromium
ensure_node
[ -d "$ROOT/web/node_modules" ] || npm --prefix "$ROOT/web" ci --no-audit --no-fund
cd "$ROOT"
node bench/docx-layout/oracle.mjs "$@"
