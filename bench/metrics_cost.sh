#!/usr/bin/env bash
# What counting the /metrics figures costs on the chart page: the release program against the
# same tree built with every count compiled out (-DORVO_METRICS=OFF, in build-nometrics/), in
# the same run. Each serves its own demo installation with `--threads 2` on the same two cores
# while wrk (2 threads, 32 connections, no cookie) drives the uncached bar chart page from two
# others; the two programs take turns, in alternating order, for ROUNDS rounds of SECONDS each.
# Prints each run's requests/s, p99 and the server's CPU time per request (user and system,
# from /proc: less disturbed than requests/s by the load of the rest of a shared machine),
# the medians, and the median of the rounds' counting/not-counting ratios of both (target:
# within 2%).
# Usage: bench/metrics_cost.sh [path/to/orvo-graph]   (default build/orvo-graph)
#        METRICS_COST_ROUNDS=5 METRICS_COST_SECONDS=10 METRICS_COST_CONNECTIONS=32
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/orvo-graph}
rounds=${METRICS_COST_ROUNDS:-5}
duration=${METRICS_COST_SECONDS:-10}
connections=${METRICS_COST_CONNECTIONS:-32}
baseline_build=${METRICS_COST_BUILD:-build-nometrics}
for tool in wrk taskset curl python3; do
  command -v "$tool" >/dev/null || { echo "metrics_cost: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "metrics_cost: $program is missing (make build)" >&2; exit 1; }
[ "$(nproc)" -ge 4 ] || { echo "metrics_cost: needs four cores (two for the servers, two for wrk)" >&2; exit 1; }

echo "metrics_cost: building the baseline without counting in $baseline_build/" >&2
cmake -S . -B "$baseline_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVO_METRICS=OFF \
  -DORVO_BENCH=OFF >/dev/null
cmake --build "$baseline_build" -j "${JOBS:-4}" --target orvo-graph >/dev/null
baseline="$baseline_build/orvo-graph"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# One serve of `program` on its own demo installation, at `port`.
start() {
  local name=$1 binary=$2 port=$3
  "$binary" init "$work/$name" --demo --password load-test-pw >/dev/null
  taskset -c 0,1 "$binary" serve "$work/$name" --listen "127.0.0.1:$port" --threads 2 \
    2>/dev/null >/dev/null &
  pids+=($!)
  for _ in $(seq 50); do curl -sf "http://127.0.0.1:$port/bg1.gif" -o /dev/null && break; sleep 0.1; done
}
counting_port=$(free_port); start counting "$program" "$counting_port"; counting_pid=${pids[0]}
plain_port=$(free_port); start plain "$baseline" "$plain_port"; plain_pid=${pids[1]}
counting="http://127.0.0.1:$counting_port" plain="http://127.0.0.1:$plain_port"
ticks=$(getconf CLK_TCK)
# The CPU time a process has used, in clock ticks (user and system).
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }

chart="/tu_dll.asp?id_tu=1&time1=2026-01-01&time2=2026-10-01&str1=%BB%AA%B6%AB&int1=0&int2=0"
# req/s, p99 ms, failed requests (socket errors and non-2xx answers) and the requests answered.
run() {
  taskset -c 2,3 wrk -t2 -c"$connections" -d"${duration}s" -s bench/wrk_report.lua "$1$chart" |
    awk '$1 == "RESULT" { r = $2; p = $4; e = $5 + $6 } $1 == "REQUESTS" { n = $2 }
         END { printf "%s %s %d %s\n", r, p, e, n }'
}
# A short warm-up of each, so that neither round 1 pays for first pages.
run "$counting" >/dev/null; run "$plain" >/dev/null

printf '%-6s %-14s %9s %8s %7s %12s\n' round program "req/s" "p99 ms" errors "CPU us/req"
: >"$work/counting.figures"; : >"$work/plain.figures"; : >"$work/ratios"
for round in $(seq "$rounds"); do
  order="counting plain"; [ $((round % 2)) -eq 0 ] && order="plain counting"
  declare -A rate=() spent=()
  for which in $order; do
    base=$counting pid=$counting_pid
    [ "$which" = plain ] && base=$plain pid=$plain_pid
    before=$(cpu "$pid")
    read -r rps p99 errors requests <<<"$(run "$base")"
    cost=$(awk -v t="$(( $(cpu "$pid") - before ))" -v hz="$ticks" -v n="$requests" \
      'BEGIN { printf "%.1f", t * 1e6 / hz / n }')
    printf '%-6s %-14s %9s %8s %7s %12s\n' "$round" "$which" "$rps" "$p99" "$errors" "$cost"
    echo "$rps $p99 $cost" >>"$work/$which.figures"
    rate[$which]=$rps
    spent[$which]=$cost
  done
  # The two runs of a round follow each other: their ratio is the least disturbed by the load
  # of the rest of the machine, which moves over minutes.
  awk -v c="${rate[counting]}" -v p="${rate[plain]}" -v cc="${spent[counting]}" -v pc="${spent[plain]}" \
    'BEGIN { printf "%.4f %.4f\n", c / p, cc / pc }' >>"$work/ratios"
done
median() { sort -g -k"$2" "$1" | awk -v k="$2" '{v[NR]=$k} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
awk -v c="$(median "$work/counting.figures" 1)" -v p="$(median "$work/plain.figures" 1)" \
    -v c99="$(median "$work/counting.figures" 2)" -v p99="$(median "$work/plain.figures" 2)" \
    -v r="$(median "$work/ratios" 1)" -v cu="$(median "$work/counting.figures" 3)" \
    -v pu="$(median "$work/plain.figures" 3)" -v ru="$(median "$work/ratios" 2)" 'BEGIN {
  printf "median req/s: counting %.0f, compiled out %.0f\n", c, p
  printf "median of the rounds ratios of req/s, counting/compiled out: %.3f (%+.1f%%; target within 2%%)\n", r, 100 * (r - 1)
  printf "median CPU per request: counting %.1f us, compiled out %.1f us\n", cu, pu
  printf "median of the rounds ratios of CPU per request, counting/compiled out: %.3f (%+.1f%%)\n", ru, 100 * (ru - 1)
  printf "median p99: counting %.3f ms, compiled out %.3f ms\n", c99, p99 }'
