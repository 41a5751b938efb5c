#!/usr/bin/env bash
# Resident memory of the server: at idle on the seed and on the large state,
# and with the 64 MiB catalog while loading it and while exporting it.
#
#   memory.sh LARGE_STATE_FILE CATALOG_FILE
# prints "memory NAME kib=…" lines:
#   idle-seed, idle-large          peak resident memory (VmHWM) once started
#   catalog-load                   peak resident memory once started on the catalog
#   catalog-export-growth          growth of the peak over the resident memory
#                                  before GET /api/v1/device-catalog/export
set -euo pipefail
cd "$(dirname "$0")/../.."
source server/bench/common.sh

WORK=$(mktemp -d /tmp/lumakor-memory-XXXXXX)
trap 'stop_server; rm -rf "$WORK"' EXIT
SHIPPED_CATALOG=data/camera-catalog/catalog.json

settle() { sleep 1; }

# Idle on a new seed, as `make run` starts.
start_server "$WORK/seed/state.json" "$SHIPPED_CATALOG"
settle
echo "memory idle-seed kib=$(memory_kib "$SERVER_PID" VmHWM) rss_kib=$(memory_kib "$SERVER_PID" VmRSS)"
stop_server

mkdir -p "$WORK/large"
cp "$1" "$WORK/large/state.json"
start_server "$WORK/large/state.json" "$SHIPPED_CATALOG"
settle
echo "memory idle-large kib=$(memory_kib "$SERVER_PID" VmHWM) rss_kib=$(memory_kib "$SERVER_PID" VmRSS)"
stop_server

start_server "$WORK/seed/state.json" "$2"
settle
echo "memory catalog-load kib=$(memory_kib "$SERVER_PID" VmHWM) rss_kib=$(memory_kib "$SERVER_PID" VmRSS)"
before=$(memory_kib "$SERVER_PID" VmRSS)
# Resets the peak to the current resident memory, so that the peak after the
# export is the export's own.
echo 5 >"/proc/$SERVER_PID/clear_refs"
curl -s -o "$WORK/export.csv" "$SERVER_URL/api/v1/device-catalog/export"
after=$(memory_kib "$SERVER_PID" VmHWM)
echo "memory catalog-export-growth kib=$((after - before)) csv_bytes=$(stat -c %s "$WORK/export.csv")"
