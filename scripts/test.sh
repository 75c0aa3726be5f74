#!/usr/bin/env bash
# Sets the machine up when needed, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# the whole test suite. Ends with one line of phase times:
#   ci-times: setup Ns configure Ns build Ns test Ns
#
#   scripts/test.sh [--check-bench]
#
# --check-bench (or VEXILO_CHECK_BENCH=1) first checks that the benchmarks still build: it configures them in
# a tree of their own (BENCH_CHECK_DIR, default build-bench-check) with the test build's settings and links
# every benchmark program (the target vexilo_benchmarks) without running any; the compiler cache serves the
# units the test build compiled, so it costs about the benchmarks' own sources and their links. A benchmark
# that fails to configure or link stops the script; the phase line then adds "bench-check Ns". CI does not
# ask for it (scripts/bench.sh builds and runs them in Release).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BUILD_DIR:-$root/build}"
check_bench="${VEXILO_CHECK_BENCH:-0}"
while [ $# -gt 0 ]; do
  case "$1" in
    --check-bench) check_bench=1 ;;
    *) echo "test: unknown option $1 (see the header of $0)" >&2; exit 2 ;;
  esac
  shift
done

phase_times=$(mktemp)
trap 'rm -f "$phase_times"' EXIT
BUILD_DIR="$build" "$root/scripts/setup.sh" --phase-times "$phase_times"

bench_check_time=""
if [ "$check_bench" = 1 ]; then
  check_start=$SECONDS
  "$root/scripts/check_bench_build.sh"
  bench_check_time=" bench-check $((SECONDS - check_start))s"
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
test_start=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)" || status=$?
echo "ci-times: $(cat "$phase_times") test $((SECONDS - test_start))s$bench_check_time"
exit "$status"
