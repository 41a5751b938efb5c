#!/usr/bin/env bash
# The server at its limits: slow readers of a large answer, changes beside
# the large reads, a stop signal under load, files beside looping changes,
# and more kept-alive connections than a soft descriptor limit of 1024.
#
#   limits.sh MAX_STATE_FILE SETTINGS_SAVES_STATE_FILE SEED_STATE_FILE
#
# prints "limits NAME key=value …" lines (load_client's figures):
#   slow-audit-readers   100 slow readers (4 KiB receive buffer, never read) of
#                        the audit answer of the settings-saves state, held
#                        10 s: peak resident memory over that before, and the
#                        worst of the health probes (every 100 ms) meanwhile
#   max-alternating      maximum state, 15 s of one client looping a review,
#                        a bootstrap and an audit: health probes every 20 ms
#   max-writers-readers  maximum state, 12 s of 3 clients looping reviews beside
#                        20 slow audit readers: health probes, changes answered
#   max-sigterm          the same load again; SIGTERM 3 s into it: time from the
#                        signal to the end of the process (killed after 30 s)
#   page-seed, page-max  the median of GET /index.html alone, and under 16
#                        clients looping reviews for 10 s
#   idle-connections     seed, soft descriptor limit 1024 and hard 8192: 1,100
#                        connections ask for health and stay open; a new client
#                        asks for health (answered within 5 s or not)
# Probes come from a new connection each. The slow-reader phases end before
# the server's 15 s write deadline closes the readers.
set -euo pipefail
cd "$(dirname "$0")/../.."
source server/bench/common.sh

LOAD=$BUILD_DIR/bench/load_client
WORK=$(mktemp -d /tmp/lumakor-limits-XXXXXX)
LOAD_PID=
cleanup() {
  if [ -n "$LOAD_PID" ]; then kill "$LOAD_PID" 2>/dev/null || true; wait "$LOAD_PID" 2>/dev/null || true; fi
  stop_server
  rm -rf "$WORK"
}
trap cleanup EXIT

# prepare NAME STATE_FILE: a directory with a copy of the state and a page,
# which the server serves as its web directory.
prepare() {
  mkdir -p "$WORK/$1"
  cp "$2" "$WORK/$1/state.json"
  {
    printf '<!doctype html>\n<html lang="ru"><head><meta charset="utf-8"><title>lumaKor</title></head>\n<body>\n'
    for i in $(seq 1 8); do printf '<p>Демонстрационная страница, строка %d.</p>\n' "$i"; done
    printf '</body></html>\n'
  } >"$WORK/$1/index.html"
}

# figure KEY LINE: the value of KEY=… in a line of figures.
figure() {
  tr ' ' '\n' <<<"$2" | awk -F= -v key="$1" '$1 == key { print $2 }'
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

prepare saves "$2"
prepare max "$1"
prepare seed "$3"

start_server "$WORK/saves/state.json" "$WORK/no-catalog.json"
echo "limits slow-audit-readers $("$LOAD" slow-readers "$SERVER_PID" 100 /api/v1/audit 10)"
stop_server

start_server "$WORK/max/state.json" "$WORK/no-catalog.json"
echo "limits max-alternating $("$LOAD" load 15 --alternate)"
echo "limits max-writers-readers $("$LOAD" load 12 --writers 3 --slow-readers 20 /api/v1/audit)"

"$LOAD" load 60 --writers 3 --slow-readers 20 /api/v1/audit >/dev/null 2>&1 &
LOAD_PID=$!
sleep 3
signalled=$(now_ms)
kill -TERM "$SERVER_PID"
# wait has no timeout of its own: a watcher ends a server that does not.
(sleep 30 && kill -KILL "$SERVER_PID" 2>/dev/null) &
watcher=$!
status=0
wait "$SERVER_PID" || status=$?
exited=$(now_ms)
kill "$watcher" 2>/dev/null || true
wait "$watcher" 2>/dev/null || true
SERVER_PID=
kill "$LOAD_PID" 2>/dev/null || true
wait "$LOAD_PID" 2>/dev/null || true
LOAD_PID=
echo "limits max-sigterm exit_ms=$((exited - signalled)) status=$status"

for label in seed max; do
  start_server "$WORK/$label/state.json" "$WORK/no-catalog.json"
  alone=$("$LOAD" load 2 --probe /index.html --probe-ms 10)
  loaded=$("$LOAD" load 10 --writers 16 --probe /index.html --probe-ms 50)
  echo "limits page-$label alone_p50_ms=$(figure probe_p50_ms "$alone") loaded_p50_ms=$(figure probe_p50_ms "$loaded")" \
    "loaded_max_ms=$(figure probe_max_ms "$loaded") loaded_probes=$(figure probes "$loaded")" \
    "changes_answered=$(figure changes_answered "$loaded")"
  stop_server
done

SERVER_PREFIX="prlimit --nofile=1024:8192 --" start_server "$WORK/seed/state.json" "$WORK/no-catalog.json"
echo "limits idle-connections soft_limit=1024 hard_limit=8192 $("$LOAD" idle 1100)"
stop_server
