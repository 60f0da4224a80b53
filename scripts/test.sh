#!/usr/bin/env bash
# Builds everything and runs every suite: native unit tests, front-end checks and unit
# tests, browser end-to-end tests and desktop end-to-end tests.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/lib/setup.sh"
set -e
ensure_packages "${APP_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
prepare
set +e

LOGS="$(mktemp -d)"
trap 'rm -rf "$LOGS"' EXIT
PASSED=0
FAILED=0
STATUS=0
TIMES=()

# Adds a suite's counts from its log; a suite that failed without counting anything
# counts as one failure.
count() {
  local log="$1.plain" rc="$2" pass=0 fail=0
  sed 's/\x1b\[[0-9;]*m//g' "$1" >"$log"  # colour codes would split the counts
  if grep -q "tests failed out of" "$log"; then  # ctest
    local total
    total=$(grep -oE "tests failed out of [0-9]+" "$log" | tail -1 | grep -oE "[0-9]+$")
    fail=$(grep -oE "[0-9]+ tests failed out of" "$log" | tail -1 | grep -oE "^[0-9]+")
    pass=$((total - fail))
  elif grep -qE "^# pass [0-9]+" "$log"; then  # node --test
    pass=$(grep -E "^# pass [0-9]+" "$log" | awk '{s+=$3} END {print s}')
    fail=$(grep -E "^# fail [0-9]+" "$log" | awk '{s+=$3} END {print s}')
  elif grep -qE "Tests +.*\([0-9]+\)" "$log"; then  # vitest
    local line
    line=$(grep -E "Tests +.*\([0-9]+\)" "$log" | tail -1)
    pass=$(echo "$line" | grep -oE "[0-9]+ passed" | grep -oE "[0-9]+" || echo 0)
    fail=$(echo "$line" | grep -oE "[0-9]+ failed" | grep -oE "[0-9]+" || echo 0)
  fi
  if [ "$rc" -ne 0 ] && [ "${fail:-0}" -eq 0 ]; then fail=1; fi
  PASSED=$((PASSED + ${pass:-0}))
  FAILED=$((FAILED + ${fail:-0}))
}

suite() {
  local name="$1"
  shift
  echo "== $name"
  local log="$LOGS/$name.log" started=$SECONDS
  "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  [ "$rc" -ne 0 ] && STATUS=1 && echo "== $name FAILED"
  echo "== $name took $((SECONDS - started)) s"
  TIMES+=("$name $((SECONDS - started)) s")
  count "$log" "$rc"
}

suite native ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
# The Telegram client alone under ThreadSanitizer, in a build folder of its own.
tsan_suite() {
  cmake -S "$ROOT" -B "$ROOT/build-tsan" -DSCRIPTOR_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build "$ROOT/build-tsan" -j "$(nproc)" >/dev/null &&
    ctest --test-dir "$ROOT/build-tsan" --output-on-failure -j "$(nproc)"
}
suite native-tsan tsan_suite
suite web npm --prefix "$ROOT/web" test
suite browser npm --prefix "$ROOT/web" run test:browser
# Node reads the pattern itself: a folder given as such would be taken for a module.
suite desktop with_desktop node --test --test-concurrency=1 "$ROOT/tests/desktop/*.test.mjs"

echo "Time per suite:"
printf '  %s\n' "${TIMES[@]}"
echo "$PASSED passed, $FAILED failed"
exit "$STATUS"
