#!/usr/bin/env bash
# HTTP load on a demo installation, loopback only: the 10-row demo bar chart page against the
# built-in bg1.gif as the static baseline, with wrk (2 threads, 32 connections, 10 s each),
# three rounds in a row to watch the server's memory. Prints requests/s, p99 latency, errors
# and non-2xx answers, and the ratio chart/static.
# Usage: bench/http_load.sh [path/to/orvo-graph]   (default build/orvo-graph)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/orvo-graph}
command -v wrk >/dev/null || { echo "http_load: wrk is missing (scripts/install-deps)" >&2; exit 1; }
[ -x "$program" ] || { echo "http_load: $program is missing (make build)" >&2; exit 1; }

work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill -TERM "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$program" init "$work/site" --demo --password load-test-pw >/dev/null
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
base="http://127.0.0.1:$port"
"$program" serve "$work/site" --listen "127.0.0.1:$port" --threads 8 2>"$work/access.log" &
server=$!
for _ in $(seq 50); do curl -sf "$base/bg1.gif" -o /dev/null && break; sleep 0.1; done

# 32 visitors, one session each: wrk sends their cookies in turn.
for i in $(seq 32); do
  curl -s -D - -o /dev/null "$base/bg1.gif" >/dev/null
  curl -s -D - -o /dev/null "$base/tu_dll.asp?id_tu=0" | sed -n 's/^Set-Cookie: \([^;]*\).*/\1/p'
done | tr -d '\r' >"$work/cookies"
{
  echo 'local cookies = {}'
  while read -r c; do echo "table.insert(cookies, \"$c\")"; done <"$work/cookies"
  cat <<'LUA'
local n = 0
request = function()
  n = n + 1
  wrk.headers["Cookie"] = cookies[(n % #cookies) + 1]
  return wrk.format(nil)
end
done = function(summary, latency, requests)
  io.write(string.format("RESULT %.1f %.2f %d %d\n", summary.requests / (summary.duration / 1e6),
    latency:percentile(99) / 1000, summary.errors.connect + summary.errors.read +
    summary.errors.write + summary.errors.timeout, summary.errors.status))
end
LUA
} >"$work/cookies.lua"

chart="$base/tu_dll.asp?id_tu=1&time1=2026-01-01&time2=2026-10-01&str1=%BB%AA%B6%AB&int1=0&int2=0"
rss() { awk '/VmRSS/ {print $2}' "/proc/$server/status"; }
run() { wrk -t2 -c32 -d10s -s "$work/cookies.lua" "$1" | sed -n 's/^RESULT //p'; }

printf '%-6s %-7s %12s %10s %7s %8s %10s\n' round page "requests/s" "p99 ms" errors non-2xx "RSS KiB"
for round in 1 2 3; do
  read -r crps cp99 cerr cstatus <<<"$(run "$chart")"
  printf '%-6s %-7s %12s %10s %7s %8s %10s\n' "$round" chart "$crps" "$cp99" "$cerr" "$cstatus" "$(rss)"
  read -r srps sp99 serr sstatus <<<"$(run "$base/bg1.gif")"
  printf '%-6s %-7s %12s %10s %7s %8s %10s\n' "$round" static "$srps" "$sp99" "$serr" "$sstatus" "$(rss)"
  awk -v c="$crps" -v s="$srps" 'BEGIN { printf "       chart/static throughput: %.1f%%\n", 100 * c / s }'
done
