#!/usr/bin/env bash
# Sets the machine up when needed, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# the whole test suite. Ends with one line of phase times:
#   ci-times: setup Ns configure Ns build Ns test Ns
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BUILD_DIR:-$root/build}"

phase_times=$(mktemp)
trap 'rm -f "$phase_times"' EXIT
BUILD_DIR="$build" "$root/scripts/setup.sh" --phase-times "$phase_times"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
test_start=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)" || status=$?
echo "ci-times: $(cat "$phase_times") test $((SECONDS - test_start))s"
exit "$status"
