#!/usr/bin/env bash
# Checks that every benchmark configures and links, without running one: the bench tree in a build folder
# of its own (BENCH_CHECK_DIR, default build-bench-check) with the test build's settings (BUILD_TYPE, default
# Debug; VEXILO_SANITIZE, default ON), so that the compiler cache serves every unit the test build made, then
# the target vexilo_benchmarks. scripts/test.sh --check-bench runs it; it needs the packages of scripts/setup.sh
# but none of the benchmarks' peer programs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BENCH_CHECK_DIR:-$root/build-bench-check}"

fail() { echo "check-bench: error: $*" >&2; exit 1; }

echo "check-bench: configuring the benchmarks in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}" \
  -DVEXILO_SANITIZE="${VEXILO_SANITIZE:-ON}" -DVEXILO_BUILD_TESTS=ON -DVEXILO_BUILD_BENCH=ON >/dev/null \
  || fail "the bench tree does not configure"
echo "check-bench: linking every benchmark"
# -k 0: every program that fails is listed, not only the first.
env -u CCACHE_DEPEND cmake --build "$build" --target vexilo_benchmarks -- -k 0 || fail "a benchmark does not build (above)"
count=$(find "$build/bin" -maxdepth 1 -name 'bench_*' -type f -perm -u+x | wc -l)
echo "check-bench: $count benchmark programs built"
