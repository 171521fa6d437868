#!/usr/bin/env bash
# The chart images as whole processes: `orvo-graph render --format png` of a 10-row and a
# 1,000-row bar chart beside `--format svg` of the same chart (the SVG the PNG is rasterised
# from), and beside gnuplot's pngcairo terminal drawing the same rows to PNG (skipped with a
# message when gnuplot is absent). Each time is the median wall time of a number of runs (100
# for 10 rows, 10 for 1,000). The in-process figures are chart_svg and chart_png of
# build/bench/render_bench.
# Usage: bench/images.sh [path/to/orvo-graph]   (default build/orvo-graph)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/orvo-graph}
[ -x "$program" ] || { echo "images: $program is missing (make build)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" init "$work/site" --password images-bench-pw >/dev/null

exec python3 - "$program" "$work" <<'PY'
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

gnuplot = shutil.which("gnuplot")
if not gnuplot:
    print("gnuplot is missing (scripts/install-deps installs gnuplot-nox): its column is skipped")

def gnuplot_script(n):
    rows = "".join(f"\"{label}\" {amount}\n" for label, amount in rows_of(n))
    return ("set terminal pngcairo size 670,320 font 'WenQuanYi Micro Hei,9'\n"
            "set output '/dev/null'\nset style data histograms\nset style fill solid\n"
            f"$d << EOD\n{rows}EOD\nplot $d using 2:xtic(1) title '基准'\n").encode()

print(f"{'rows':>6} {'render svg':>12} {'render png':>12} {'png / svg':>10} {'gnuplot png':>12}"
      f" {'gnuplot / png':>14}")
for n, runs in ((10, 100), (1000, 10)):
    base = [program, "render", site, str(n), "--time1", "2026-01-01", "--time2", "2026-12-31"]
    svg_ms = median_ms(base + ["--format", "svg"], runs)
    png_ms = median_ms(base + ["--format", "png"], runs)
    line = f"{n:>6} {svg_ms:>9.2f} ms {png_ms:>9.2f} ms {png_ms / svg_ms:>9.2f}x"
    if gnuplot:
        gnu_ms = median_ms([gnuplot], runs, gnuplot_script(n))
        line += f" {gnu_ms:>9.2f} ms {gnu_ms / png_ms:>13.2f}x"
    print(line)
ratio_note = "target: a 10-row PNG under 3x the SVG it starts from"
print(ratio_note)
PY
