#!/usr/bin/env bash
# Builds Scriptor and starts it; arguments go to the application.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/lib/setup.sh"

prepare scriptor
with_desktop "$BUILD_DIR/scriptor" "$@"
