#!/usr/bin/env bash
# Builds the benchmarks in a Release tree of their own and runs them all. Not part of CI. Each program prints its
# goals' verdicts and fails when a goal is missed or could not be measured; every program runs whatever the
# others did, and the last lines name those that failed (then the script fails too). Each program's output ends
# with its line "verdict: N of M goals met"; tools/bench_log/check_bench_log.py names the programs of a saved log
# (scripts/bench.sh 2>&1 | tee bench.log) whose output ends otherwise.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BENCH_BUILD_DIR:-$root/build-bench}"

"$root/scripts/setup.sh" --no-build --with-bench-tools
# The WebSocket peer of the pick socket benchmark, pinned by its lock file.
npm ci --silent --no-audit --no-fund --prefix "$root/bench/pick_socket"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXILO_SANITIZE=OFF \
  -DVEXILO_BUILD_TESTS=ON -DVEXILO_BUILD_BENCH=ON >/dev/null
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
failed=()
for bench in "$build"/bin/bench_*; do
  echo "== $(basename "$bench")"
  status=0
  case "$(basename "$bench")" in
    # The cold starts show a real window, in a desktop session of their own (D-Bus, keyring, virtual X server).
    bench_cold_start)
      QT_QPA_PLATFORM=xcb "$root/tools/desktop_session/run_in_desktop_session.sh" "$bench" "$@" || status=$? ;;
    # Label propagation is driven by its peer's script, which makes the embeddings and runs DBSCAN beside it.
    bench_label_propagation)
      /usr/bin/python3 "$root/bench/label_propagation_vs_dbscan.py" "$bench" || status=$? ;;
    *) "$bench" "$@" || status=$? ;;
  esac
  [ "$status" -eq 0 ] || failed+=("$(basename "$bench") (status $status)")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench: ${#failed[@]} programs failed (a goal missed, a figure not measured, or an error):"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "bench: every program ended with status 0"
