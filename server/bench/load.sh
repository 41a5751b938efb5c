#!/usr/bin/env bash
# HTTP load against nginx serving the same bytes.
#
#   load.sh STATE_FILE LABEL ENDPOINT...     (ENDPOINT: health or bootstrap)
#
# Starts our server on STATE_FILE, fetches the exact bytes of each endpoint,
# and starts a throw-away nginx (one worker, keep-alive, no access log) on
# another loopback port that serves those bytes as static files with the
# same Content-Type. wrk then runs with the same settings against both,
# alternating ours and nginx, BENCH_ROUNDS times (2 by default). One line per
# endpoint goes to standard output:
#   load LABEL-ENDPOINT ours_rps=… ours_p50_ms=… ours_p99_ms=… ours_cpu_us=… nginx_rps=… nginx_p50_ms=… nginx_p99_ms=… bytes=…
# Requests/s are averaged over the rounds, latencies are the medians of them.
set -euo pipefail
cd "$(dirname "$0")/../.."
source server/bench/common.sh

STATE_FILE=$1
LABEL=$2
shift 2
ROUNDS=${BENCH_ROUNDS:-2}
DURATION=${BENCH_DURATION:-10s}
NGINX_PORT=8091
WORK=$(mktemp -d /tmp/lumakor-load-XXXXXX)
NGINX_PID=

cleanup() {
  stop_server
  if [ -n "$NGINX_PID" ]; then kill "$NGINX_PID" 2>/dev/null || true; wait "$NGINX_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

start_server "$STATE_FILE" "$WORK/no-catalog.json"

# The bytes and the Content-Type of each endpoint, as our server answers them.
mkdir -p "$WORK/www" "$WORK/nginx/logs"
locations=""
for endpoint in "$@"; do
  curl -s -D "$WORK/$endpoint.head" -o "$WORK/www/$endpoint" "$SERVER_URL/api/v1/$endpoint"
  type=$(awk 'tolower($1) == "content-type:" { sub(/^[^:]*: */, ""); sub(/\r$/, ""); print }' "$WORK/$endpoint.head")
  locations+="    location = /api/v1/$endpoint { default_type \"$type\"; alias $WORK/www/$endpoint; }"$'\n'
done
chmod -R a+rX "$WORK"

cat >"$WORK/nginx/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  tcp_nodelay on;
  keepalive_timeout 65s;
  keepalive_requests 100000000;
  client_body_temp_path $WORK/nginx/body;
  proxy_temp_path $WORK/nginx/proxy;
  fastcgi_temp_path $WORK/nginx/fastcgi;
  uwsgi_temp_path $WORK/nginx/uwsgi;
  scgi_temp_path $WORK/nginx/scgi;
  types { }
  server {
    listen 127.0.0.1:$NGINX_PORT;
$locations  }
}
CONF
nginx -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" 2>>"$WORK/nginx/logs/error.log" &
NGINX_PID=$!
for _ in $(seq 1 100); do
  curl -s -o /dev/null "http://127.0.0.1:$NGINX_PORT/api/v1/$1" && break
  sleep 0.1
done
for endpoint in "$@"; do
  cmp -s <(curl -s "http://127.0.0.1:$NGINX_PORT/api/v1/$endpoint") "$WORK/www/$endpoint" ||
    { echo "nginx does not serve the bytes of $endpoint" >&2; exit 1; }
done

# cpu_ticks PID: the user and system CPU time a process has used, in clock ticks.
cpu_ticks() {
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}
TICKS_PER_SECOND=$(getconf CLK_TCK)

# run_wrk URL: "rps p50_ms p99_ms requests" of one wrk run.
run_wrk() {
  wrk -t1 -c32 -d"$DURATION" --latency "$1" | awk '
    function ms(v) {
      if (v ~ /us$/) return substr(v, 1, length(v) - 2) / 1000
      if (v ~ /ms$/) return substr(v, 1, length(v) - 2) + 0
      if (v ~ /s$/) return substr(v, 1, length(v) - 1) * 1000
      return v
    }
    $1 == "Requests/sec:" { rps = $2 }
    $1 == "50%" { p50 = ms($2) }
    $1 == "99%" { p99 = ms($2) }
    $1 == "Non-2xx" { bad = 1 }
    $2 == "requests" && $3 == "in" { requests = $1 }
    END { if (bad) print "wrk saw failed answers" > "/dev/stderr"; printf "%s %s %s %s\n", rps, p50, p99, requests }'
}

for endpoint in "$@"; do : >"$WORK/$endpoint.ours"; : >"$WORK/$endpoint.nginx"; done
for round in $(seq 1 "$ROUNDS"); do
  for endpoint in "$@"; do
    before=$(cpu_ticks "$SERVER_PID")
    read -r rps p50 p99 requests < <(run_wrk "$SERVER_URL/api/v1/$endpoint")
    after=$(cpu_ticks "$SERVER_PID")
    # The server's CPU time per answered request, in microseconds.
    cpu_us=$(awk -v t=$((after - before)) -v hz="$TICKS_PER_SECOND" -v n="$requests" 'BEGIN { printf "%.1f", n ? t / hz * 1e6 / n : 0 }')
    echo "$rps $p50 $p99 $cpu_us" >>"$WORK/$endpoint.ours"
    run_wrk "http://127.0.0.1:$NGINX_PORT/api/v1/$endpoint" | cut -d' ' -f1-3 >>"$WORK/$endpoint.nginx"
  done
done

# summary FILE: mean requests/s, median p50 and p99, and mean of the fourth
# column (CPU time per request, where there is one) over the rounds.
summary() {
  awk '{ rps += $1; p50[NR] = $2; p99[NR] = $3; cpu += $4 }
    function median(a, n,   i, j, t) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END { printf "%.0f %.3f %.3f %.1f\n", rps / NR, median(p50, NR), median(p99, NR), cpu / NR }' "$1"
}

for endpoint in "$@"; do
  read -r ours_rps ours_p50 ours_p99 ours_cpu < <(summary "$WORK/$endpoint.ours")
  read -r nginx_rps nginx_p50 nginx_p99 _ < <(summary "$WORK/$endpoint.nginx")
  echo "load $LABEL-$endpoint ours_rps=$ours_rps ours_p50_ms=$ours_p50 ours_p99_ms=$ours_p99 ours_cpu_us=$ours_cpu" \
    "nginx_rps=$nginx_rps nginx_p50_ms=$nginx_p50 nginx_p99_ms=$nginx_p99 bytes=$(stat -c %s "$WORK/www/$endpoint")"
done
