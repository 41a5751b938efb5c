#!/usr/bin/env bash
# Resident memory of the server: at idle on the seed and on the large state,
# and with the 64 MiB catalog while loading it and while exporting it.
#
#   memory.sh LARGE_STATE_FILE CATALOG_FILE MINIMAL_CATALOG_FILE
# prints "memory NAME kib=…" lines:
#   idle-seed, idle-large          peak resident memory (VmHWM) once started
#   catalog-load                   peak resident memory once started on the catalog
#   catalog-load-minimal           the same on a catalog of the shortest records
#   catalog-export-growth          growth of the peak over the resident memory
#                                  before GET /api/v1/device-catalog/export
#   catalog-refused-empty,         peak resident memory once started on a catalog
#   catalog-refused-mistyped       just under 64 MiB whose model list is all
#                                  empty records ({},{},…) or numbers (1,1,…):
#                                  the server refuses it and serves on without
#   catalog-failed-brands          peak and resident memory once started on a
#                                  catalog just under 64 MiB of one model and
#                                  failed brands that are all empty ({},{},…),
#                                  which it loads and passes on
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
stop_server

start_server "$WORK/seed/state.json" "$3"
settle
echo "memory catalog-load-minimal kib=$(memory_kib "$SERVER_PID" VmHWM) rss_kib=$(memory_kib "$SERVER_PID" VmRSS)"
stop_server

# repeated TEXT COUNT writes TEXT COUNT times, separated by commas.
repeated() {
  { yes "$1," || true; } | head -n "$(($2 - 1))" | tr -d '\n'  # yes ends on SIGPIPE
  printf '%s' "$1"
}
# catalog_of RECORD COUNT FILE writes a catalog whose model list is RECORD
# given COUNT times.
catalog_of() {
  {
    printf '{"schemaVersion":1,"source":{"name":"Pathological"},"models":['
    repeated "$1" "$2"
    printf ']}'
  } >"$3"
}
# Three and two bytes a record, just under the 64 MiB limit.
catalog_of '{}' 22369000 "$WORK/empty-records.json"
catalog_of 1 33554000 "$WORK/mistyped-records.json"
for kind in empty mistyped; do
  start_server "$WORK/seed/state.json" "$WORK/$kind-records.json"
  settle
  echo "memory catalog-refused-$kind kib=$(memory_kib "$SERVER_PID" VmHWM) file_bytes=$(stat -c %s "$WORK/$kind-records.json")"
  stop_server
done

# Three bytes an entry, just under the 64 MiB limit, and one valid model.
{
  printf '{"schemaVersion":1,"source":{"name":"Pathological","failedBrands":['
  repeated '{}' 22369000
  printf ']},"models":[{"id":"m","brand":"B","model":"M","lifecycle":"unknown",'
  printf '"sourceUrl":"https://www.luxriot.com/device/m"}]}'
} >"$WORK/failed-brands.json"
start_server "$WORK/seed/state.json" "$WORK/failed-brands.json"
settle
echo "memory catalog-failed-brands kib=$(memory_kib "$SERVER_PID" VmHWM) rss_kib=$(memory_kib "$SERVER_PID" VmRSS)" \
  "file_bytes=$(stat -c %s "$WORK/failed-brands.json")"
stop_server
