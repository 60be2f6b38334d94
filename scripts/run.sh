#!/usr/bin/env bash
# Set-up and build, then the classroom cloud stand-in with demo content and the
# workbench pointed at it: the desktop window where there is a display,
# headless otherwise. Ctrl+C (or closing the window) ends both.
#
#   ./scripts/run.sh [--fresh]
#
# Both keep their data under build/run/ (--fresh starts from nothing). The demo
# teacher password is 2468 unless CORVANE_CLOUD_TEACHER_PASSWORD says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default
cmake --build build

run="$PWD/build/run"
if [ "${1:-}" = "--fresh" ]; then rm -rf "$run"; fi
mkdir -p "$run"
password="${CORVANE_CLOUD_TEACHER_PASSWORD:-2468}"

cloud_pid=
workbench_pid=
stop() {
  trap - EXIT INT TERM
  # Both run in the background, where a plain Ctrl+C would not reach them.
  if [ -n "$workbench_pid" ]; then kill -TERM "$workbench_pid" 2>/dev/null || true; fi
  if [ -n "$cloud_pid" ]; then kill -TERM "$cloud_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
}
trap stop EXIT
trap 'exit 130' INT TERM

CORVANE_CLOUD_TEACHER_PASSWORD="$password" ./build/corvane-cloud --data "$run/cloud" --listen "${CORVANE_CLOUD_LISTEN:-127.0.0.1:47443}" --demo \
  >"$run/cloud.log" 2>&1 &
cloud_pid=$!

# The stand-in prints its origin once it listens; give it at most 30 seconds.
origin=
for _ in $(seq 300); do
  origin=$(sed -n 's/^corvane-cloud: origin //p' "$run/cloud.log")
  if [ -n "$origin" ] || ! kill -0 "$cloud_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
cat "$run/cloud.log"
if [ -z "$origin" ]; then
  echo "run.sh: the classroom cloud stand-in did not start" >&2
  exit 1
fi
ca=$(sed -n 's/^corvane-cloud: CA file //p' "$run/cloud.log")

export LUMORA_UPSTREAM="$origin"
export LUMORA_CA_FILE="$ca"
export LUMORA_CONFIG_DIR="${LUMORA_CONFIG_DIR:-$run/workbench}"
if [ -z "${DISPLAY:-}" ]; then export LUMORA_NO_UI=1; fi
# The password is the stand-in's setting only.
env -u CORVANE_CLOUD_TEACHER_PASSWORD ./build/corvane &
workbench_pid=$!

address="http://${LUMORA_LISTEN:-127.0.0.1:47231}/align/"
cat <<EOF

Corvane runs against the classroom cloud stand-in at $origin
  open:             $address$([ -n "${LUMORA_NO_UI:-}" ] && echo "   (no display: open it in a browser)")
  teacher password: $password
  attendance app:   set up its own teacher password on first use
  logs:             $run/cloud.log, $LUMORA_CONFIG_DIR/运行日志.txt
Ctrl+C ends both.
EOF

# Whichever ends first (the window closed, or a failure) ends the other.
status=0
wait -n "$workbench_pid" "$cloud_pid" || status=$?
exit "$status"
