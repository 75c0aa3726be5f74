#!/usr/bin/env bash
# Idempotent set-up of a Debian 12 machine (run as root): system packages, onnxruntime, then configure and
# build. A second run finds everything in place and only builds.
#
#   scripts/setup.sh [--no-build] [--with-bench-tools]
#
# --with-bench-tools also installs the peer programs the benchmarks compare against
# (scripts/bench-packages.txt).
#
# Environment: BUILD_DIR (default build), BUILD_TYPE (default Debug), VEXILO_SANITIZE (default ON).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$root/.deps"
ort_version=1.30.0
ort_lib_sha256=ffb75a925ba05e47b235bb66e3e3911714a80b328a9c9425539feb204aa32a23

fail() { echo "setup: error: $*" >&2; exit 1; }
step() { echo "setup: $*"; }

[ "$(id -u)" -eq 0 ] || fail "run as root (apt-get installs the system packages)"
command -v apt-get >/dev/null || fail "apt-get not found: this script sets up Debian 12"

package_lists=("$root/scripts/packages.txt")
do_build=1
for arg in "$@"; do
  case "$arg" in
    --no-build) do_build=0 ;;
    --with-bench-tools) package_lists+=("$root/scripts/bench-packages.txt") ;;
    *) fail "unknown option $arg" ;;
  esac
done

wanted_packages() { cat "${package_lists[@]}" | grep -vE '^\s*(#|$)'; }

missing_packages() {
  local p
  for p in $(wanted_packages); do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

install_system_packages() {
  local missing
  missing=$(missing_packages)
  [ -n "$missing" ] || { step "system packages present"; return; }
  step "installing:" $missing
  apt-get update -q || fail "apt-get update failed"
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing \
    || fail "apt-get install failed"
}

# The runtime library comes from the npm package onnxruntime-node, pinned by version and checksum.
fetch_onnxruntime_lib() {
  local lib="$deps/onnxruntime/lib/libonnxruntime.so.1"
  if [ -f "$lib" ] && echo "$ort_lib_sha256  $lib" | sha256sum -c --status; then
    step "onnxruntime library present"; return
  fi
  command -v npm >/dev/null || fail "npm is missing: it comes with the machine image and fetches onnxruntime"
  local tmp; tmp=$(mktemp -d)
  step "fetching onnxruntime-node@$ort_version"
  (cd "$tmp" && npm pack --silent "onnxruntime-node@$ort_version" >/dev/null) || fail "npm pack onnxruntime-node failed"
  tar -xzf "$tmp"/onnxruntime-node-*.tgz -C "$tmp" package/bin/napi-v6/linux/x64/libonnxruntime.so.1 \
    || fail "libonnxruntime.so.1 not found in the onnxruntime-node package"
  echo "$ort_lib_sha256  $tmp/package/bin/napi-v6/linux/x64/libonnxruntime.so.1" | sha256sum -c --status \
    || fail "checksum of libonnxruntime.so.1 does not match the pinned value"
  mkdir -p "$(dirname "$lib")"
  install -m 0644 "$tmp/package/bin/napi-v6/linux/x64/libonnxruntime.so.1" "$lib"
  rm -rf "$tmp"
}

# The C/C++ headers come from Debian trixie's libonnxruntime-dev, fetched through a temporary apt
# configuration that reuses this machine's own Debian mirror; only usr/include/onnxruntime is kept.
fetch_onnxruntime_headers() {
  local inc="$deps/onnxruntime/include"
  if [ -f "$inc/onnxruntime_cxx_api.h" ]; then step "onnxruntime headers present"; return; fi
  local mirror
  mirror=$(apt-get indextargets --no-release-info --format '$(TARGET_OF) $(RELEASE) $(REPO_URI)' \
             | awk '$1 == "deb" && $2 == "bookworm" { print $3; exit }')
  [ -n "$mirror" ] || fail "no Debian mirror for bookworm found in the apt configuration"
  local tmp; tmp=$(mktemp -d)
  mkdir -p "$tmp/etc/sources.list.d" "$tmp/lists/partial" "$tmp/cache/archives/partial" "$tmp/debs"
  cat > "$tmp/etc/sources.list.d/trixie.sources" <<EOF
Types: deb
URIs: $mirror
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  chmod -R 0755 "$tmp"; chown -R _apt:root "$tmp"
  local opts=(-o "Dir::Etc::sourcelist=/dev/null" -o "Dir::Etc::sourceparts=$tmp/etc/sources.list.d"
              -o "Dir::State::Lists=$tmp/lists" -o "Dir::Cache=$tmp/cache" -o "APT::Get::List-Cleanup=0")
  step "fetching libonnxruntime-dev headers from trixie"
  apt-get "${opts[@]}" update -q >/dev/null || fail "apt-get update of the trixie index failed"
  (cd "$tmp/debs" && apt-get "${opts[@]}" download libonnxruntime-dev) || fail "apt-get download libonnxruntime-dev failed"
  mkdir -p "$tmp/x"
  dpkg-deb -x "$tmp"/debs/libonnxruntime-dev_*.deb "$tmp/x" || fail "cannot unpack libonnxruntime-dev"
  [ -d "$tmp/x/usr/include/onnxruntime" ] || fail "libonnxruntime-dev holds no usr/include/onnxruntime"
  mkdir -p "$inc"
  cp -r "$tmp/x/usr/include/onnxruntime/." "$inc/"
  rm -rf "$tmp"
}

configure_and_build() {
  local build="${BUILD_DIR:-$root/build}"
  step "configuring $build"
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}" \
    -DVEXILO_SANITIZE="${VEXILO_SANITIZE:-ON}" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null || fail "cmake configure failed"
  step "building"
  cmake --build "$build" || fail "build failed"
}

install_system_packages
fetch_onnxruntime_lib
fetch_onnxruntime_headers
[ "$do_build" -eq 0 ] || configure_and_build
step "done"
