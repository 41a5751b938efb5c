# Helpers shared by the benchmark scripts: starting and stopping the server
# on a state file, and reading a process's resident memory.

BUILD_DIR=${BUILD_DIR:-server/build}
SERVER_PORT=8090
SERVER_URL=http://127.0.0.1:$SERVER_PORT

# start_server STATE_FILE CATALOG_FILE: starts the server in the background,
# sets SERVER_PID and waits until it answers. SERVER_PREFIX, when set, is a
# command that runs the server in its place (prlimit --nofile=… --).
start_server() {
  if curl -s -o /dev/null "$SERVER_URL/api/v1/health"; then
    echo "something already listens on $SERVER_URL; stop it first" >&2
    return 1
  fi
  # shellcheck disable=SC2086 # the prefix is words
  ${SERVER_PREFIX:-} "$BUILD_DIR/lumakor-demo" -data "$1" -web-dir "$(dirname "$1")" -catalog "$2" 2>>"${SERVER_LOG:-/dev/null}" &
  SERVER_PID=$!
  for _ in $(seq 1 600); do
    curl -s -o /dev/null "$SERVER_URL/api/v1/health" && return 0
    kill -0 "$SERVER_PID" 2>/dev/null || { echo "the server did not start" >&2; return 1; }
    sleep 0.1
  done
  echo "the server did not answer in time" >&2
  return 1
}

stop_server() {
  if [ -n "${SERVER_PID:-}" ]; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
    SERVER_PID=
  fi
}

# memory_kib PID FIELD: VmRSS or VmHWM of a process, in KiB.
memory_kib() {
  awk -v field="$2:" '$1 == field { print $2 }' "/proc/$1/status"
}
