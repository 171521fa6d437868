#!/usr/bin/env bash
# Chart pages through nginx to one host and to three hosts on this machine, the store on
# PostgreSQL (a throwaway cluster in a temporary folder), loopback only. Each host is
# `orvo-graph serve --threads 2` pinned to two cores of its own; nginx (four workers, the
# configuration of docs/fleet.md) has four cores, PostgreSQL one (pages read it once a second),
# and wrk (4 threads, 64 connections) the next four. The page is the demo's bar chart, drawn on every request (no
# answer cache), its definition kept by the version of the store. One host and three hosts are
# driven in turn, three rounds of 10 s each; prints req/s and p99 of every run, the ratio of
# three hosts to one per round, one host asked directly (what nginx adds), and what the store
# version check costs a page (its time per page from render_bench against the page's time on
# one host).
# Targets: three hosts >= 2.5x one host (machines of 8 cores or more; skipped on fewer), p99
# under 5 ms at 64 connections, the version check no more than 1% of a page.
# Usage: bench/fleet.sh [path/to/orvo-graph]   (default build/orvo-graph)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/orvo-graph}
bench=build/bench/render_bench
duration=${FLEET_SECONDS:-10}
rounds=${FLEET_ROUNDS:-3}
cores=$(nproc)
if [ "$cores" -lt 15 ]; then
  if [ "$cores" -lt 8 ]; then
    echo "fleet: $cores cores; the comparison needs 8 or more (hosts on cores of their own), skipped"
    exit 0
  fi
  echo "fleet: $cores cores; wrk shares cores with the servers" >&2
fi
for tool in wrk nginx taskset; do
  command -v "$tool" >/dev/null || { echo "fleet: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | tail -1)
driver=$(ls /usr/lib/*/odbc/psqlodbcw.so 2>/dev/null | tail -1)
[ -n "$pgbin" ] && [ -n "$driver" ] || { echo "fleet: PostgreSQL or psqlODBC is missing (scripts/install-deps)" >&2; exit 1; }
[ -x "$program" ] && [ -x "$bench" ] || { echo "fleet: build first (make build)" >&2; exit 1; }

work=$(mktemp -d)
chmod 755 "$work"
pids=()
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  [ -d "$work/pg/data" ] && as_pg "$pgbin/pg_ctl" -D "$work/pg/data" stop -m fast >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# Cores: hosts 0-5, nginx 6-9, PostgreSQL 10, wrk 11-14 (wrapped on smaller machines).
core() { echo $(( $1 % cores )); }

# PostgreSQL
mkdir -p "$work/pg"
[ "$(id -u)" -eq 0 ] && chown postgres "$work/pg"
pg_port=$(free_port)
as_pg "$pgbin/initdb" -D "$work/pg/data" -U orvo -A trust -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
as_pg taskset -c "$(core 10)" "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
  -o "-p $pg_port -c listen_addresses=127.0.0.1 -c unix_socket_directories=$work/pg -c fsync=off" start >/dev/null
as_pg "$pgbin/psql" -X -q -h "$work/pg" -p "$pg_port" -U orvo -d postgres -c "create database charts"
store="Driver=$driver;Server=127.0.0.1;Port=$pg_port;Database=charts;UID=orvo;PWD={unused};BoolsAsChar=0"

# Three hosts on the store.
ports=()
for i in 0 1 2; do
  "$program" init "$work/h$i" --store "$store" --demo --password Bench-Pw1 >/dev/null
  port=$(free_port)
  taskset -c "$(core $((2 * i))),$(core $((2 * i + 1)))" "$program" serve "$work/h$i" \
    --listen "127.0.0.1:$port" --threads 2 --trusted-proxy 127.0.0.1 >"$work/h$i.log" 2>&1 &
  pids+=($!)
  ports+=("$port")
done
for port in "${ports[@]}"; do
  for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/healthz" >/dev/null && break; sleep 0.1; done
done

# nginx with the documented block: to the three hosts, and to host 0 alone.
block=$(awk '/^```nginx$/ {on=1; next} /^```$/ {on=0} on' docs/fleet.md)
start_nginx() {  # name port host-port host-port host-port
  local name=$1 port=$2 dir="$work/$1"
  mkdir -p "$dir"
  local conf=${block//127.0.0.1:8081/127.0.0.1:$3}
  conf=${conf//127.0.0.1:8082/127.0.0.1:$4}
  conf=${conf//127.0.0.1:8083/127.0.0.1:$5}
  conf=${conf//listen 80;/listen 127.0.0.1:$port;}
  cat >"$dir/nginx.conf" <<CONF
$( [ "$(id -u)" -eq 0 ] && echo "user root;" )
worker_processes 4;
daemon off;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $dir; proxy_temp_path $dir; fastcgi_temp_path $dir;
  uwsgi_temp_path $dir; scgi_temp_path $dir;
$conf
}
CONF
  taskset -c "$(core 6),$(core 7),$(core 8),$(core 9)" nginx -p "$dir" -c "$dir/nginx.conf" &
  pids+=($!)
  for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/bg1.gif" >/dev/null && break; sleep 0.1; done
}
one_port=$(free_port)
three_port=$(free_port)
start_nginx one "$one_port" "${ports[0]}" "${ports[0]}" "${ports[0]}"
start_nginx three "$three_port" "${ports[0]}" "${ports[1]}" "${ports[2]}"

page="/tu_dll.asp?id_tu=1&time1=2026-01-01&time2=2026-10-01&str1=%BB%AA%B6%AB&int1=0&int2=0"
curl -sf "http://127.0.0.1:$three_port$page" | grep -q -e "<svg" -e "<v:" || { echo "fleet: the chart page draws no chart" >&2; exit 1; }
wrk_cores="$(core 11),$(core 12),$(core 13),$(core 14)"
run() { taskset -c "$wrk_cores" wrk -t4 -c64 -d"${duration}s" -s bench/wrk_report.lua "http://127.0.0.1:$1$page" | sed -n 's/^RESULT //p'; }
row() { printf '%-6s %-12s %9s %8s %7s %8s %7s\n' "$@"; }

row round hosts "req/s" "p99 ms" errors non-2xx ratio
ratios=()
one_rates=()
for round in $(seq "$rounds"); do
  read -r orps _ o99 oerr ostatus <<<"$(run "$one_port")"
  row "$round" "one host" "$orps" "$o99" "$oerr" "$ostatus" ""
  read -r trps _ t99 terr tstatus <<<"$(run "$three_port")"
  ratio=$(awk -v t="$trps" -v o="$orps" 'BEGIN { printf "%.2f", t / o }')
  row "$round" "three hosts" "$trps" "$t99" "$terr" "$tstatus" "$ratio"
  ratios+=("$ratio")
  one_rates+=("$orps")
  read -r drps _ d99 derr dstatus <<<"$(run "${ports[0]}")"
  row "$round" "one, direct" "$drps" "$d99" "$derr" "$dstatus" ""
  # The three hosts asked directly at once (a third of the connections each): what the hosts
  # give without nginx in between.
  for i in 0 1 2; do
    taskset -c "$wrk_cores" wrk -t1 -c21 -d"${duration}s" -s bench/wrk_report.lua \
      "http://127.0.0.1:${ports[$i]}$page" | sed -n 's/^RESULT //p' >"$work/direct$i" &
  done
  wait_for=$(jobs -p | tail -3)
  wait $wait_for
  read -r drps3 d993 derr3 dstatus3 <<<"$(cat "$work"/direct? | awk '{ r += $1; if ($3 > p) p = $3;
    e += $4; s += $5 } END { printf "%.0f %.3f %d %d\n", r, p, e, s }')"
  row "$round" "three, direct" "$drps3" "$d993" "$derr3" "$dstatus3" \
    "$(awk -v t="$drps3" -v o="$drps" 'BEGIN { printf "%.2f", t / o }')"
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "three hosts / one host, median of $rounds rounds: $(median "${ratios[@]}") (target >= 2.5)"

check_ns=$("$bench" --benchmark_filter='^StoreVersionCheck$' --benchmark_repetitions=5 \
  --benchmark_color=false 2>/dev/null | awk '/StoreVersionCheck_median/ {
    scale = $5 == "us" ? 1000 : ($5 == "ms" ? 1e6 : 1); print $4 * scale }')
# One host's two cores spend this long on a page, its I/O threads included.
page_ns=$(awk -v r="$(median "${one_rates[@]}")" 'BEGIN { printf "%.0f", 2e9 / r }')
echo "store version check: $check_ns ns a page; a page on one host: $page_ns ns;" \
  "$(awk -v c="$check_ns" -v p="$page_ns" 'BEGIN { printf "%.3f%%", 100 * c / p }') (target <= 1%)"
