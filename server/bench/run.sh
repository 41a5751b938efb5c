#!/usr/bin/env bash
# Runs every benchmark and prints one table: each goal with its measured
# figure and whether it is met. Ratios are taken within one run against a
# floor on the same machine, since absolute times drift on a shared machine.
set -euo pipefail
cd "$(dirname "$0")/../.."
export BUILD_DIR=${BUILD_DIR:-server/build}

WORK=$(mktemp -d /tmp/lumakor-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
RESULTS=$WORK/results
: >"$RESULTS"

step() { echo "== $*" >&2; }

step "generating the large state and the 64 MiB catalog"
"$BUILD_DIR/bench/make_large_state" "$WORK/large-state.json"
"$BUILD_DIR/bench/make_catalog" "$WORK/catalog.json"
"$BUILD_DIR/bench/make_catalog" --minimal "$WORK/minimal-catalog.json"
mkdir -p "$WORK/seed"
"$BUILD_DIR/bench/make_large_state" --seed "$WORK/seed-state.json"

step "generating the maximum state and the state after 400 widest settings saves"
started=$(date +%s%N)
"$BUILD_DIR/bench/make_max_state" "$WORK/max-state.json"
echo "generate max-state ms=$((($(date +%s%N) - started) / 1000000)) bytes=$(stat -c %s "$WORK/max-state.json")" |
  tee -a "$RESULTS" >&2
"$BUILD_DIR/bench/make_max_state" --settings-saves 400 "$WORK/settings-saves-state.json"

step "micro-benchmarks"
"$BUILD_DIR/bench/lumakor-bench" --benchmark_out="$WORK/micro.csv" --benchmark_out_format=csv >&2
# A benchmark may give more figures as "name=value" words in its label.
awk -F, 'NR > 1 && $1 ~ /^"BM_/ {
    gsub(/"/, "", $1); unit = $5; gsub(/"/, "", unit)
    scale = unit == "ns" ? 1 : unit == "us" ? 1e3 : unit == "ms" ? 1e6 : 1e9
    label = $8; gsub(/"/, "", label)
    printf "micro %s ns=%.1f bytes_per_second=%s%s\n", $1, $3 * scale, ($6 == "" ? 0 : $6), (label == "" ? "" : " " label)
  }' "$WORK/micro.csv" | tee -a "$RESULTS" >&2

step "HTTP load on the seed"
server/bench/load.sh "$WORK/seed-state.json" seed health bootstrap | tee -a "$RESULTS" >&2
step "HTTP load on the large state"
server/bench/load.sh "$WORK/large-state.json" large bootstrap | tee -a "$RESULTS" >&2

step "write latency"
server/bench/latency.sh "$WORK/seed-state.json" seed "${BENCH_SEED_WRITES:-200}" | tee -a "$RESULTS" >&2
server/bench/latency.sh "$WORK/large-state.json" large "${BENCH_LARGE_WRITES:-40}" | tee -a "$RESULTS" >&2

step "memory"
server/bench/memory.sh "$WORK/large-state.json" "$WORK/catalog.json" "$WORK/minimal-catalog.json" | tee -a "$RESULTS" >&2

# About four minutes: slow readers, the maximum state under changes and large
# reads, a stop signal under load, files beside changes, idle connections.
step "the server at its limits"
server/bench/limits.sh "$WORK/max-state.json" "$WORK/settings-saves-state.json" "$WORK/seed-state.json" |
  tee -a "$RESULTS" >&2

echo
awk -f server/bench/table.awk "$RESULTS"
