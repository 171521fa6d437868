#!/usr/bin/env bash
# HTTP load on a demo installation, loopback only, against nginx as the baseline: nginx (two
# workers, its own configuration in a temporary folder, tuned as a production site is: sendfile,
# tcp_nopush, open_file_cache, keep-alive connections of up to 100,000 requests) serves a
# 9.5 KB static file, and
# `orvo-graph serve --threads 2` serves the same file from its web root and the demo bar
# chart page, and a second `serve` gives the same chart from its answer cache
# (cache_seconds). All servers share the same two cores; wrk (2 threads) runs on two others.
# Each page is driven at 32 and 256 connections for 10 s, in three rounds; no visitor sends a
# cookie. At 32 connections two more pages show what the chart page is made of: a chart
# number the store does not hold (the host and page workers with no statement and nothing
# drawn) and the chart's CSV (its statement, nothing drawn). Every server writes an access line
# per request to a file. The first round also drives an nginx left at Debian's defaults (no
# sendfile, no open_file_cache), to show what the tuning is worth. Prints requests/s, p50 and
# p99 latency, errors and non-2xx answers, the server's resident memory before and after the
# rounds, the ratios to the tuned nginx of the same round, and the chart page's server CPU
# time and context switches per request (from /proc, over the requests its access log shows).
# Last, with strace installed (HTTP_LOAD_STRACE=0 skips it), the system calls per request of
# the chart page, the cached chart page and nginx's file, counted by `strace -c -f` over a
# known number of requests sent one after another on one connection, and the chart page's
# under load.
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
server="" cached_server="" nginx_pid="" untuned_pid=""
cleanup() {
  [ -n "$server" ] && kill -TERM "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  [ -n "$cached_server" ] && kill -TERM "$cached_server" 2>/dev/null && wait "$cached_server" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill -QUIT "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  [ -n "$untuned_pid" ] && kill -QUIT "$untuned_pid" 2>/dev/null && wait "$untuned_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# The static file: 9.5 KB of text, the same bytes for both servers.
mkdir -p "$work/www" "$work/nginx"
head -c 9728 /dev/urandom | base64 -w 76 | head -c 9728 >"$work/www/page.txt"
chmod -R a+rX "$work"

# nginx_conf NAME PORT TUNING: a configuration of two workers serving $work/www on PORT, with
# the http-level lines TUNING.
nginx_conf() {
  mkdir -p "$work/$1"
  cat >"$work/$1/nginx.conf" <<CONF
worker_processes 2;
daemon off;
pid $work/$1/nginx.pid;
error_log $work/$1/error.log;
$( [ "$(id -u)" -eq 0 ] && echo "user root;" )
events { worker_connections 4096; }
http {
  access_log $work/$1/access.log;
  client_body_temp_path $work/$1/body;
  proxy_temp_path $work/$1/proxy;
  fastcgi_temp_path $work/$1/fastcgi;
  uwsgi_temp_path $work/$1/uwsgi;
  scgi_temp_path $work/$1/scgi;
  types { text/plain txt; }
$3
  server { listen 127.0.0.1:$2; root $work/www; }
}
CONF
}
nginx_port=$(free_port)
nginx_conf nginx "$nginx_port" '  sendfile on;
  tcp_nopush on;
  tcp_nodelay on;
  open_file_cache max=1000 inactive=60s;
  open_file_cache_valid 60s;
  open_file_cache_errors on;
  keepalive_requests 100000;
  keepalive_timeout 65s;'
untuned_port=$(free_port)
nginx_conf untuned "$untuned_port" ''
taskset -c 0,1 nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
nginx_pid=$!
taskset -c 0,1 nginx -c "$work/untuned/nginx.conf" -p "$work/untuned" &
untuned_pid=$!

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
  2>"$work/cached-access.log" >/dev/null &
cached_server=$!
for _ in $(seq 50); do
  curl -sf "$base/page.txt" -o /dev/null && curl -sf "http://127.0.0.1:$nginx_port/page.txt" -o /dev/null &&
    curl -sf "http://127.0.0.1:$untuned_port/page.txt" -o /dev/null &&
    curl -sf "$cached_base/bg1.gif" -o /dev/null && break
  sleep 0.1
done

fields="time1=2026-01-01&time2=2026-10-01&str1=%BB%AA%B6%AB&int1=0&int2=0"
chart="$base/tu_dll.asp?id_tu=1&$fields"
no_chart="$base/tu_dll.asp?id_tu=999"
csv="$base/chart.csv?id_tu=1&$fields"
rss() { awk '/VmRSS/ {print $2}' "/proc/$server/status"; }
# The first server's CPU time in clock ticks (user and system, all threads), its context
# switches (voluntary and forced, all threads) and the requests it logged, for the chart page's
# figures per request.
server_ticks() { awk '{print $14 + $15}' "/proc/$server/stat"; }
server_switches() { cat "/proc/$server"/task/*/status | awk '/ctxt_switches/ {s += $2} END {print s}'; }
logged() { wc -l <"$work/access.log"; }
run() { taskset -c 2,3 wrk -t2 -c"$1" -d"${duration}s" -s bench/wrk_report.lua "$2" | sed -n 's/^RESULT //p'; }
row() { printf '%-6s %-13s %6s %10s %9s %9s %7s %8s\n' "$@"; }

echo "resident memory of serve before: $(rss) KiB"
row round page conns "req/s" "p50 ms" "p99 ms" errors non-2xx
for round in 1 2 3; do
  for conns in 32 256; do
    read -r nrps n50 n99 nerr nstatus <<<"$(run "$conns" "http://127.0.0.1:$nginx_port/page.txt")"
    row "$round" nginx-static "$conns" "$nrps" "$n50" "$n99" "$nerr" "$nstatus"
    if [ "$round" -eq 1 ]; then
      read -r urps u50 u99 uerr ustatus <<<"$(run "$conns" "http://127.0.0.1:$untuned_port/page.txt")"
      row "$round" nginx-untuned "$conns" "$urps" "$u50" "$u99" "$uerr" "$ustatus"
      awk -v u="$urps" -v n="$nrps" 'BEGIN {
        printf "       nginx untuned/tuned %.1f%% (the ratios below are to the tuned one)\n", 100 * u / n }'
    fi
    read -r srps s50 s99 serr sstatus <<<"$(run "$conns" "$base/page.txt")"
    row "$round" orvo-static "$conns" "$srps" "$s50" "$s99" "$serr" "$sstatus"
    read -r ticks0 switches0 logged0 <<<"$(server_ticks) $(server_switches) $(logged)"
    read -r crps c50 c99 cerr cstatus <<<"$(run "$conns" "$chart")"
    read -r ticks1 switches1 logged1 <<<"$(server_ticks) $(server_switches) $(logged)"
    row "$round" orvo-chart "$conns" "$crps" "$c50" "$c99" "$cerr" "$cstatus"
    awk -v t="$((ticks1 - ticks0))" -v s="$((switches1 - switches0))" -v n="$((logged1 - logged0))" \
      -v hz="$(getconf CLK_TCK)" 'BEGIN { if (n > 0) printf \
        "       chart page: server CPU %.1f us and %.2f context switches per request\n",
        1e6 * t / hz / n, s / n }'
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

# System calls per request: strace -c -f attached to the running server while one connection
# sends `count` requests one after another (each answer read whole before the next request).
[ "${HTTP_LOAD_STRACE:-1}" = 0 ] && exit 0
command -v strace >/dev/null || { echo "http_load: strace is missing; no system call counts" >&2; exit 0; }
cat >"$work/sequential.py" <<'PY'
import socket, sys
port, count, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
conn = socket.create_connection(("127.0.0.1", port))
request = ("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" % path).encode()
pending = b""
for _ in range(count):
    conn.sendall(request)
    while b"\r\n\r\n" not in pending:
        pending += conn.recv(65536)
    head, _, body = pending.partition(b"\r\n\r\n")
    length = next(int(line.split(b":")[1]) for line in head.split(b"\r\n")
                  if line.lower().startswith(b"content-length:"))
    while len(body) < length:
        body += conn.recv(65536)
    pending = body[length:]
PY
count=2000
# count_calls LABEL PORT PATH PID...: the calls per request, by name, of the processes PID...
count_calls() {
  local label=$1 port=$2 path=$3
  shift 3
  python3 "$work/sequential.py" "$port" 100 "$path"  # warm: handles, kept texts, caches
  local attach=()
  for pid in "$@"; do attach+=(-p "$pid"); done
  strace -c -f -q -o "$work/strace.txt" "${attach[@]}" &
  local tracer=$!
  sleep 1
  python3 "$work/sequential.py" "$port" "$count" "$path"
  sleep 0.5
  kill -INT "$tracer"
  wait "$tracer" 2>/dev/null || true
  awk -v n="$count" -v label="$label" '
    $NF ~ /^[a-z_0-9]+$/ && $4 ~ /^[0-9]+$/ && $NF != "total" {
      errors = (NF == 6) ? $5 : 0
      line = sprintf("%s %.2f", $NF, $4 / n)
      if (errors > 0) line = line sprintf(" (%.2f failed)", errors / n)
      calls[++k] = line; total += $4
    }
    END {
      printf "system calls per request, %s: %.1f\n", label, total / n
      for (i = 1; i <= k; i++) if (calls[i] !~ / 0\.0[0-4]/) printf "  %s\n", calls[i]
    }' "$work/strace.txt"
}
# The same count under load (wrk, 32 connections, 4 s), over the requests the access log shows:
# pages that overlap share SQLite's file locks and the workers' wake-ups.
count_under_load() {
  local logged
  logged=$(wc -l <"$work/access.log")
  strace -c -f -q -o "$work/strace.txt" -p "$server" &
  local tracer=$!
  sleep 1
  taskset -c 2,3 wrk -t2 -c32 -d4s "$chart" >/dev/null
  sleep 0.5
  kill -INT "$tracer"
  wait "$tracer" 2>/dev/null || true
  awk -v n="$(($(wc -l <"$work/access.log") - logged))" '
    $4 ~ /^[0-9]+$/ && $NF != "total" { calls[$NF] = $4 / n; total += $4 }
    END {
      printf "system calls per request, chart page under load (32 connections): %.1f\n ", total / n
      for (name in calls) if (calls[name] >= 0.05) printf " %s %.2f", name, calls[name]
      printf "\n"
    }' "$work/strace.txt"
}
count_calls "chart page" "$port" "${chart#$base}" "$server"
count_under_load
count_calls "cached chart page" "$cached_port" "${chart#$base}" "$cached_server"
count_calls "nginx file" "$nginx_port" /page.txt $(pgrep -P "$nginx_pid")
