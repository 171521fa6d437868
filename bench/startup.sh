#!/usr/bin/env bash
# The chart command as a whole process: `orvo-graph render` of the 10-row demo bar chart
# against `orvo-graph --help` (the start-up figure) and against gnuplot drawing a 10-row bar
# chart to SVG (skipped with a message when gnuplot is absent); the peak resident memory of a
# render of 10,000 bar rows against the page's size plus the start-up memory (the default SVG
# page, and the same chart in VML beside it); and the shared libraries the program loads. The
# same 10-row chart as PNG is timed beside them twice: with the chart face remembered in a cache
# folder of its own (images/chart_face_cache.h; one run beforehand writes it), and with a cache
# folder that cannot be made, so that every process asks fontconfig (a user's first PNG). Each
# time is the median wall time of 200 runs, the programs taking turns within each round.
# Usage: bench/startup.sh [path/to/orvo-graph]   (default build/orvo-graph)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/orvo-graph}
[ -x "$program" ] || { echo "startup: $program is missing (make build)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" init "$work/site" --demo --password startup-bench-pw >/dev/null

echo "shared libraries loaded by $program:"
ldd "$program" | awk '{print "  " $1}'

exec python3 - "$program" "$work" <<'PY'
import os, shutil, sqlite3, statistics, subprocess, sys, time

program, work = sys.argv[1], sys.argv[2]
site = os.path.join(work, "site")
runs = 200

def run_once(argv, stdin=None, env=None):
    """Wall time of one whole process."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdin=subprocess.PIPE if stdin else subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    if stdin:
        child.stdin.write(stdin)
        child.stdin.close()
    _, status, _ = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"startup: {argv[0]} failed with status {child.returncode}")
    return elapsed

def medians_ms(*commands):
    """Median wall time of each (argv, stdin[, env]) command, the commands run in turn within
    each of the rounds, so that a change of the machine's load in the middle touches all of them
    alike and their ratios stay steadier than those of one series after the other."""
    times = [[] for _ in commands]
    for _ in range(runs):
        for series, command in zip(times, commands):
            series.append(run_once(*command))
    return [statistics.median(series) * 1000 for series in times]

# A 10,000-row bar chart: chart 1 copied with a statement over a table of its own.
con = sqlite3.connect(os.path.join(site, "demo.db"))
con.execute("create table rows10000 (label text, amount integer)")
con.executemany("insert into rows10000 values (?, ?)",
                [(f"类目 {i}", (i * 7919) % 5000 + 1) for i in range(1, 10001)])
con.commit()
con.close()
store = sqlite3.connect(os.path.join(site, "orvo.mdb"))
store.execute("insert into 图表 (标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型) "
              "select 标题, 数据库, 'select label, amount from rows10000', 左, 顶, 宽, 高, 1 "
              "from 图表 where id = 1")
big_id = store.execute("select max(id) from 图表").fetchone()[0]
store.commit()
store.close()

render10 = [program, "render", site, "1", "--time1", "2026-01-01", "--time2", "2026-12-01",
            "--str1", "华东"]
render10000 = [program, "render", site, str(big_id), "--time1", "2026-01-01", "--time2", "2026-12-31"]
gnuplot = shutil.which("gnuplot")
data = "".join(f"m{i} {i * 37 % 90 + 10}\n" for i in range(1, 11))
script = ("set terminal svg size 600,300\nset output '/dev/null'\n"
          "set style data histograms\nset style fill solid\n"
          f"$d << EOD\n{data}EOD\nplot $d using 2:xtic(1) title 'amount'\n").encode()
png10 = render10 + ["--format", "png"]
remembered = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"))
unremembered = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "site", "orvo.mdb", "cache"))
run_once(png10, None, remembered)
remembers = os.path.isfile(os.path.join(work, "cache", "orvo-graph", "chart-face"))
commands = [(["/bin/true"], None), ([program, "--help"], None), (render10, None),
            (png10, None, remembered), (png10, None, unremembered)]
if gnuplot:
    commands.append(([gnuplot], script))
true_ms, help_ms, render_ms, png_ms, png_asking_ms, *rest = medians_ms(*commands)
print(f"\n/bin/true (a process alone):    {true_ms:7.2f} ms")
print(f"{program} --help:              {help_ms:7.2f} ms")
print(f"render of 10 rows:              {render_ms:7.2f} ms")
print(f"  render / --help:              {render_ms / help_ms:7.2f}x (target <= 2x: "
      f"{'met' if render_ms <= 2 * help_ms else 'NOT met'})")
print(f"render of 10 rows as PNG:       {png_ms:7.2f} ms " +
      ("(the chart face remembered)" if remembers else "(this program remembers no chart face)"))
print(f"  the same, fontconfig asked:   {png_asking_ms:7.2f} ms (no cache folder)")

if gnuplot:
    gnuplot_ms = rest[0]
    print(f"gnuplot, 10-row bar chart SVG:  {gnuplot_ms:7.2f} ms")
    print(f"  gnuplot / render:             {gnuplot_ms / render_ms:7.2f}x (target >= 4x: "
          f"{'met' if gnuplot_ms >= 4 * render_ms else 'NOT met'})")
else:
    print("gnuplot is missing (scripts/install-deps installs gnuplot-nox): comparison skipped")

def page_of(argv):
    page = subprocess.run(argv, check=True, capture_output=True).stdout
    if b"<v:rect" not in page and b"<rect" not in page:
        sys.exit("startup: the 10,000-row chart drew no bars: " + page[:300].decode(errors="replace"))
    return len(page)

def peak_kib(argv):
    """Peak resident memory of a process started by GNU time (a small parent: a child forked
    from this Python would count Python's own memory)."""
    done = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], check=True,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(done.stderr.strip().splitlines()[-1])

if not os.access("/usr/bin/time", os.X_OK):
    sys.exit("startup: /usr/bin/time is missing (scripts/install-deps installs time): "
             "memory skipped")
start_kib = max(peak_kib([program, "--help"]) for _ in range(5))
# The page as the program draws it by default (SVG for a request without a browser), and the
# same chart in VML for comparison (the target is judged on the default).
for name, argv, judged in (("", render10000, True),
                           (" (--markup vml)", render10000 + ["--markup", "vml"], False)):
    page_bytes = page_of(argv)
    peak = max(peak_kib(argv) for _ in range(5))
    ratio = peak / (page_bytes / 1024 + start_kib)
    print(f"\nrender of 10,000 bar rows{name}: page {page_bytes / 1024:,.0f} KiB, start-up "
          f"{start_kib:,} KiB, peak resident {peak:,} KiB")
    verdict = f"(target <= 2x: {'met' if ratio <= 2 else 'NOT met'})" if judged else ""
    print(f"  peak / (page + start-up):     {ratio:7.2f}x {verdict}")
PY
