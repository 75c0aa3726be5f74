#!/usr/bin/env bash
# Runs a program in a desktop session of its own, as the real-window tests, the screenshot tool and the cold
# start benchmark need it: a D-Bus session bus that starts only this session's services, a keyring in a
# temporary folder that is created and unlocked without a prompt, and a virtual X server. Nothing the machine
# holds (its keyring, its session services, the user's folders) takes part. The folder is removed when the
# program ends, however it ends.
#
#   tools/desktop_session/run_in_desktop_session.sh PROGRAM [ARGUMENTS...]
#
# The exit status is the program's.
set -euo pipefail

screen="-screen 0 1920x1080x24"

# Started by the bus on the first call to the secret service: the keyring daemon with its files in the
# session's folder. A first start creates the login keyring with the password on stdin and unlocks it.
if [ "${1-}" = "--keyring-service" ]; then
  folder=$2
  export HOME="$folder/home" XDG_DATA_HOME="$folder/data" XDG_CONFIG_HOME="$folder/config"
  export XDG_CACHE_HOME="$folder/cache" XDG_RUNTIME_DIR="$folder/runtime"
  echo $$ > "$folder/keyring.pid"
  exec gnome-keyring-daemon --foreground --unlock --components=secrets \
    < "$folder/keyring.password" > "$folder/keyring.log" 2>&1
fi

[ $# -ge 1 ] || { echo "usage: $0 PROGRAM [ARGUMENTS...]" >&2; exit 2; }
for tool in dbus-run-session xvfb-run gnome-keyring-daemon; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing: run scripts/setup.sh" >&2; exit 2; }
done

self=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")
folder=$(mktemp -d "${TMPDIR:-/tmp}/vexilo-session.XXXXXX")

# The daemon leaves with the bus; it is stopped and waited for all the same, so that nothing writes into the
# folder while it goes.
stop_keyring() {
  local pid
  pid=$(cat "$folder/keyring.pid" 2>/dev/null) || return 0
  kill "$pid" 2>/dev/null || return 0
  timeout 10 tail --pid="$pid" -s 0.1 -f /dev/null || echo "$0: the keyring daemon $pid did not stop" >&2
}
cleanup() {
  stop_keyring
  rm -rf "$folder"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

(
  umask 077
  mkdir -p "$folder/home" "$folder/data" "$folder/config" "$folder/cache" "$folder/runtime" "$folder/services"
  head -c 24 /dev/urandom | base64 > "$folder/keyring.password"
)

# VEXILO_SESSION_KEYRING=none: a desktop without any secret service, as on a machine that has none installed.
if [ "${VEXILO_SESSION_KEYRING-}" != none ]; then
  cat > "$folder/services/org.freedesktop.secrets.service" <<EOF
[D-BUS Service]
Name=org.freedesktop.secrets
Exec="$self" --keyring-service "$folder"
EOF
fi

# The machine's session configuration less its service folders: only the keyring above can be started.
cat > "$folder/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$folder/runtime</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$folder/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF

status=0
dbus-run-session --config-file="$folder/session.conf" -- xvfb-run -a -s "$screen" "$@" || status=$?
exit "$status"
