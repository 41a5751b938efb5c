#!/usr/bin/env bash
# Review latency beside its write floor, on a copy of a state file.
#
#   latency.sh STATE_FILE LABEL ROUNDS
# prints: latency LABEL review_median_us=… review_p99_us=… floor_median_us=… floor_p99_us=… state_bytes=…
set -euo pipefail
cd "$(dirname "$0")/../.."
source server/bench/common.sh

WORK=$(mktemp -d /tmp/lumakor-latency-XXXXXX)
trap 'stop_server; rm -rf "$WORK"' EXIT
cp "$1" "$WORK/state.json"
start_server "$WORK/state.json" "$WORK/no-catalog.json"
"$BUILD_DIR/bench/write_latency" "$SERVER_PORT" event-face-1 "$WORK/state.json" "$3" >"$WORK/out"
awk -v label="$2" -v bytes="$(stat -c %s "$WORK/state.json")" '
  { for (i = 2; i <= NF; i++) { split($i, kv, "="); v[$1 "_" kv[1]] = kv[2] } }
  END { printf "latency %s review_median_us=%s review_p99_us=%s floor_median_us=%s floor_p99_us=%s state_bytes=%s\n",
        label, v["review_median_us"], v["review_p99_us"], v["floor_median_us"], v["floor_p99_us"], bytes }' "$WORK/out"
