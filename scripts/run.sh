#!/usr/bin/env bash
# Sets the machine up when needed, then starts the desktop program.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BUILD_DIR:-$root/build}"

BUILD_DIR="$build" "$root/scripts/setup.sh"

# Without a configured cloud service, local stand-ins of the cloud service, the model host and an AI image
# service answer the app (tools/cloud_stand_in.py, tools/model_host/model_host.py,
# tools/ai_image_stand_in.py); they stop when the app ends.
if [[ -z "${VEXILO_API_HOST:-}" ]]; then
  stand_ins=$(mktemp -d)
  trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$stand_ins"' EXIT
  # The address a stand-in prints as the last word of its first line.
  address_of() {
    local line=""
    for _ in $(seq 100); do
      line=$(head -n 1 "$1")
      [[ -n "$line" ]] && break
      sleep 0.1
    done
    [[ -n "$line" ]] || { echo "run: error: the stand-in writing $1 did not start" >&2; exit 1; }
    echo "${line##* }"
  }
  if [[ -z "${VEXILO_MODEL_HOST:-}" ]]; then
    /usr/bin/python3 "$root/tools/model_host/model_host.py" --root "$root/.deps/public_models" \
      --root "$root/.deps/models" --root "$root/.deps/contract_models" > "$stand_ins/model_host" &
    VEXILO_MODEL_HOST=$(address_of "$stand_ins/model_host")
    export VEXILO_MODEL_HOST
  fi
  /usr/bin/python3 "$root/tools/ai_image_stand_in.py" > "$stand_ins/ai_image" &
  ai_image_host=$(address_of "$stand_ins/ai_image")
  # A development address for remote picking comes with the configuration's permission to use it.
  ipv6_option=()
  [[ -n "${VEXILO_PICK_ADDRESS:-}" ]] && ipv6_option=(--ipv6-enable)
  /usr/bin/python3 "$root/tools/cloud_stand_in.py" --model-host "$VEXILO_MODEL_HOST" \
    --ai-image-host "$ai_image_host" "${ipv6_option[@]}" > "$stand_ins/cloud" &
  VEXILO_API_HOST=$(address_of "$stand_ins/cloud")
  export VEXILO_API_HOST
  echo "run: local cloud stand-in at $VEXILO_API_HOST, model host at $VEXILO_MODEL_HOST, AI image stand-in at $ai_image_host" >&2
  "$build/bin/vexilo_ai" "$@"
  exit
fi
exec "$build/bin/vexilo_ai" "$@"
