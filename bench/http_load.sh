#!/usr/bin/env bash
# HTTP load on a demo installation, loopback only, against nginx as the baseline: nginx (two
# workers, its own configuration in a temporary folder) serves a 9.5 KB static file, and
# `orvo-graph serve --threads 2` serves the same file from its web root and the demo bar
# chart page, and a second `serve` gives the same chart from its answer cache
# (cache_seconds). All servers share the same two cores; wrk (2 threads) runs on two others.
# Each page is driven at 32 and 256 connections for 10 s, in three rounds; no visitor sends a
# cookie. At 32 connections two more pages show what the chart page is made of: a chart
# number the store does not hold (the host and page workers with no statement and nothing
# drawn) and the chart's CSV (its statement, nothing drawn). Prints requests/s, p50 and p99
# latency, errors and non-2xx answers, the server's resident memory before and after the
# rounds, and the ratios to nginx of the same round.
# Usage: bench/http_load.sh [path/to/orvo-graph]   (default build/orvo-graph)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/orvo-graph}
duration=${HTTP_LOAD_SECONDS:-10}
for tool in wrk nginx taskset; do
  command -v "$tool" >/dev/null || { echo "http_load: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "http_load: $program is missing (make build)" >&2; exit 1; }
[ "$(nproc)" -ge 4 ] || { echo "http_load: needs four cores (two for the servers, two for wrk)" >&2; exit 1; }

work=$(mktemp -d)
server="" cached_server="" nginx_pid=""
cleanup() {
  [ -n "$server" ] && kill -TERM "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  [ -n "$cached_server" ] && kill -TERM "$cached_server" 2>/dev/null && wait "$cached_server" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill -QUIT "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# The static file: 9.5 KB of text, the same bytes for both servers.
mkdir -p "$work/www" "$work/nginx"
head -c 9728 /dev/urandom | base64 -w 76 | head -c 9728 >"$work/www/page.txt"
chmod -R a+rX "$work"

nginx_port=$(free_port)
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
$( [ "$(id -u)" -eq 0 ] && echo "user root;" )
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  types { text/plain txt; }
  server { listen 127.0.0.1:$nginx_port; root $work/www; }
}
CONF
taskset -c 0,1 nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
nginx_pid=$!

"$program" init "$work/site" --demo --password load-test-pw >/dev/null
port=$(free_port)
base="http://127.0.0.1:$port"
taskset -c 0,1 "$program" serve "$work/site" --listen "127.0.0.1:$port" --threads 2 \
  --web-root "$work/www" 2>"$work/access.log" >/dev/null &
server=$!
# The same demo with the answer cache on: the chart is drawn once and then served from memory.
"$program" init "$work/cached" --demo --password load-test-pw >/dev/null
printf 'cache_seconds=3600\r\n' >>"$work/cached/system.ini"
cached_port=$(free_port)
cached_base="http://127.0.0.1:$cached_port"
taskset -c 0,1 "$program" serve "$work/cached" --listen "127.0.0.1:$cached_port" --threads 2 \
  2>/dev/null >/dev/null &
cached_server=$!
for _ in $(seq 50); do
  curl -sf "$base/page.txt" -o /dev/null && curl -sf "http://127.0.0.1:$nginx_port/page.txt" -o /dev/null &&
    curl -sf "$cached_base/bg1.gif" -o /dev/null && break
  sleep 0.1
done

cat >"$work/report.lua" <<'LUA'
done = function(summary, latency, requests)
  io.write(string.format("RESULT %.0f %.3f %.3f %d %d\n", summary.requests / (summary.duration / 1e6),
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, summary.errors.connect +
    summary.errors.read + summary.errors.write + summary.errors.timeout, summary.errors.status))
end
LUA

fields="time1=2026-01-01&time2=2026-10-01&str1=%BB%AA%B6%AB&int1=0&int2=0"
chart="$base/tu_dll.asp?id_tu=1&$fields"
no_chart="$base/tu_dll.asp?id_tu=999"
csv="$base/chart.csv?id_tu=1&$fields"
rss() { awk '/VmRSS/ {print $2}' "/proc/$server/status"; }
run() { taskset -c 2,3 wrk -t2 -c"$1" -d"${duration}s" -s "$work/report.lua" "$2" | sed -n 's/^RESULT //p'; }
row() { printf '%-6s %-13s %6s %10s %9s %9s %7s %8s\n' "$@"; }

echo "resident memory of serve before: $(rss) KiB"
row round page conns "req/s" "p50 ms" "p99 ms" errors non-2xx
for round in 1 2 3; do
  for conns in 32 256; do
    read -r nrps n50 n99 nerr nstatus <<<"$(run "$conns" "http://127.0.0.1:$nginx_port/page.txt")"
    row "$round" nginx-static "$conns" "$nrps" "$n50" "$n99" "$nerr" "$nstatus"
    read -r srps s50 s99 serr sstatus <<<"$(run "$conns" "$base/page.txt")"
    row "$round" orvo-static "$conns" "$srps" "$s50" "$s99" "$serr" "$sstatus"
    read -r crps c50 c99 cerr cstatus <<<"$(run "$conns" "$chart")"
    row "$round" orvo-chart "$conns" "$crps" "$c50" "$c99" "$cerr" "$cstatus"
    read -r krps k50 k99 kerr kstatus <<<"$(run "$conns" "${chart/$base/$cached_base}")"
    row "$round" orvo-cached "$conns" "$krps" "$k50" "$k99" "$kerr" "$kstatus"
    if [ "$conns" -eq 32 ]; then
      read -r prps p50 p99 perr pstatus <<<"$(run "$conns" "$no_chart")"
      row "$round" orvo-no-chart "$conns" "$prps" "$p50" "$p99" "$perr" "$pstatus"
      read -r vrps v50 v99 verr vstatus <<<"$(run "$conns" "$csv")"
      row "$round" orvo-csv "$conns" "$vrps" "$v50" "$v99" "$verr" "$vstatus"
      awk -v n="$nrps" -v p="$prps" -v v="$vrps" -v c="$crps" 'BEGIN {
        printf "       time of the two cores per request: nginx-static %.1f us, no chart %.1f us, csv %.1f us, chart %.1f us\n",
          2e6 / n, 2e6 / p, 2e6 / v, 2e6 / c }'
    fi
    awk -v c="$crps" -v k="$krps" -v s="$srps" -v n="$nrps" 'BEGIN {
      printf "       chart/nginx-static %.1f%%, cached chart/nginx-static %.1f%%, orvo-static/nginx-static %.1f%%\n",
        100 * c / n, 100 * k / n, 100 * s / n }'
  done
  echo "resident memory of serve after round $round: $(rss) KiB"
done
