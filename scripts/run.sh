#!/usr/bin/env bash
# Sets the machine up when needed, then starts the desktop program.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BUILD_DIR:-$root/build}"

BUILD_DIR="$build" "$root/scripts/setup.sh"
exec "$build/bin/vexilo_ai" "$@"
