#!/usr/bin/env bash
# The chart images beside gnuplot's pngcairo terminal drawing the same rows to PNG, in one run:
#   1. whole processes: `orvo-graph render --format png` (and `--format svg`) of a 10-row and a
#      1,000-row bar chart, against `gnuplot` drawing the same rows; the median wall time of a
#      number of runs (100 for 10 rows, 10 for 1,000);
#   2. in process: chart_png of build/bench/render_bench (the /chart.png page of the same row
#      counts, each a whole page of the in-memory host) against the same gnuplot processes;
#   3. a server: `orvo-graph serve --threads 2` answering the uncached /chart.png of the demo
#      bar chart to wrk (2 threads, 32 connections, 10 s; the server on cores 0-1, wrk on 2-3,
#      or the cores IMAGES_SERVER_CORES and IMAGES_WRK_CORES name, as taskset takes them).
# Targets: the PNG at least 2x faster than gnuplot (both rows counts, as processes and in
# process); the server at 2,000 requests/s or more. gnuplot, wrk and the render benchmark
# are each skipped with a message when they are missing.
# Usage: bench/images.sh [path/to/orvo-graph]   (default build/orvo-graph)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/orvo-graph}
bench=${RENDER_BENCH:-build/bench/render_bench}
duration=${IMAGES_LOAD_SECONDS:-10}
server_cores=${IMAGES_SERVER_CORES:-0,1}
wrk_cores=${IMAGES_WRK_CORES:-2,3}
[ -x "$program" ] || { echo "images: $program is missing (make build)" >&2; exit 1; }

work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill -TERM "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$program" init "$work/site" --password images-bench-pw >/dev/null

# In process: the medians of chart_png/10 and chart_png/1000, in ms, one line each.
if [ -x "$bench" ]; then
  "$bench" --benchmark_filter='^chart_png/' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '$1 ~ /^chart_png\/[0-9]+_median$/ { split($1, name, "[/_]");
           printf "%s %.3f\n", name[3], $4 / ($5 == "ms" ? 1 : 1000) }' >"$work/in_process.txt"
else
  echo "images: $bench is missing (make build): the in-process column is skipped"
fi

python3 - "$program" "$work" <<'PY'
import os, shutil, sqlite3, statistics, subprocess, sys, time

program, work = sys.argv[1], sys.argv[2]
site = os.path.join(work, "site")

def run_once(argv, stdin=None):
    """Wall time of one whole process; its output is thrown away."""
    start = time.perf_counter()
    done = subprocess.run(argv, input=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"images: {argv[0]} failed: {done.stderr.decode(errors='replace')}")
    return elapsed

def median_ms(argv, runs, stdin=None):
    return statistics.median(run_once(argv, stdin) for _ in range(runs)) * 1000

def rows_of(n):
    return [(f"类目 {i}", (i * 7919) % 5000 + 1) for i in range(1, n + 1)]

# One bar chart (600 x 300, as the render benchmarks store theirs) per row count.
data = sqlite3.connect(os.path.join(site, "data.db"))
store = sqlite3.connect(os.path.join(site, "orvo.mdb"))
for n in (10, 1000):
    data.execute(f"create table rows{n} (label text, amount integer)")
    data.executemany(f"insert into rows{n} values (?, ?)", rows_of(n))
    store.execute("insert into 图表 (id, 标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) values "
                  "(?, '基准', 'provider=sqlite; data source=$path_ky$data.db', ?, 10, 20, 600, 300, 1)",
                  (n, f"select label, amount from rows{n}"))
data.commit()
store.commit()

in_process = {}
try:
    with open(os.path.join(work, "in_process.txt")) as f:
        for line in f:
            rows, ms = line.split()
            in_process[int(rows)] = float(ms)
except FileNotFoundError:
    pass

gnuplot = shutil.which("gnuplot")
if not gnuplot:
    print("gnuplot is missing (scripts/install-deps installs gnuplot-nox): its columns are skipped")

def gnuplot_script(n):
    rows = "".join(f"\"{label}\" {amount}\n" for label, amount in rows_of(n))
    return ("set terminal pngcairo size 670,320 font 'WenQuanYi Micro Hei,9'\n"
            "set output '/dev/null'\nset style data histograms\nset style fill solid\n"
            f"$d << EOD\n{rows}EOD\nplot $d using 2:xtic(1) title '基准'\n").encode()

print(f"{'rows':>6} {'render svg':>12} {'render png':>12} {'in process':>12} {'gnuplot png':>12}"
      f" {'gnuplot / render':>17} {'gnuplot / in process':>21}")
for n, runs in ((10, 100), (1000, 10)):
    base = [program, "render", site, str(n), "--time1", "2026-01-01", "--time2", "2026-12-31"]
    svg_ms = median_ms(base + ["--format", "svg"], runs)
    png_ms = median_ms(base + ["--format", "png"], runs)
    inside = in_process.get(n)
    line = f"{n:>6} {svg_ms:>9.2f} ms {png_ms:>9.2f} ms "
    line += f"{inside:>9.2f} ms " if inside else f"{'-':>12} "
    if gnuplot:
        gnu_ms = median_ms([gnuplot], runs, gnuplot_script(n))
        line += f"{gnu_ms:>9.2f} ms {gnu_ms / png_ms:>16.2f}x"
        line += f" {gnu_ms / inside:>20.2f}x" if inside else f" {'-':>21}"
    print(line)
print("target: gnuplot / render and gnuplot / in process at least 2x at both row counts")
PY

# The server: uncached /chart.png of the demo bar chart (its answer cache is off by default).
if ! command -v wrk >/dev/null || ! command -v taskset >/dev/null || [ "$(nproc)" -lt 4 ]; then
  echo "images: wrk, taskset or four cores are missing: the server figure is skipped"
  exit 0
fi
"$program" init "$work/demo" --demo --password images-bench-pw >/dev/null
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
taskset -c "$server_cores" "$program" serve "$work/demo" --listen "127.0.0.1:$port" --threads 2 \
  2>/dev/null >/dev/null &
server=$!
png="http://127.0.0.1:$port/chart.png?id_tu=1&time1=2026-01-01&time2=2026-12-01&str1=%BB%AA%B6%AB"
for _ in $(seq 50); do curl -sf "$png" -o /dev/null && break; sleep 0.1; done
read -r rps p50 p99 errors status <<<"$(taskset -c "$wrk_cores" wrk -t2 -c32 -d"${duration}s" \
  -s bench/wrk_report.lua "$png" | sed -n 's/^RESULT //p')"
echo "serve --threads 2, uncached /chart.png of the demo bar chart at 32 connections:" \
  "$rps req/s, p50 $p50 ms, p99 $p99 ms, $errors errors, $status non-2xx" \
  "($(awk -v r="$rps" 'BEGIN { printf "%.0f", 2e6 / r }') us of the two cores per request;" \
  "target: 2000 req/s or more)"
