#!/usr/bin/env bash
# convert-mdb against the pipeline mdbtools offers for the same job, `mdb-export FILE T |
# sqlite3 OUT ".import --csv /dev/stdin T"`, on a Jet table of 100,000 rows of six columns
# (Long, Text, Currency, Double, Date/Time, Yes/No) written by bench/jet/make_jet_table. Each
# figure is the median wall time of 5 runs, the two taking turns; the peak resident memory of
# each at 25,000 and 100,000 rows shows whether it grows with the rows.
# Usage: bench/convert_mdb.sh [build]   (default build; needs mdbtools and sqlite3)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for tool in mdb-export sqlite3; do
  command -v "$tool" >/dev/null || { echo "convert_mdb: $tool is not installed" >&2; exit 1; }
done
[ -x "$build/orvo-graph" ] && [ -x "$build/bench/make_jet_table" ] ||
  { echo "convert_mdb: build first (make build)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_jet_table" "$work/small.mdb" 25000
"$build/bench/make_jet_table" "$work/large.mdb" 100000

exec python3 - "$build/orvo-graph" "$work" <<'PY'
import os, statistics, subprocess, sys, time

program, work = sys.argv[1], sys.argv[2]

def run(argv, out):
    """Wall time and peak resident memory (KiB) of one run."""
    if os.path.exists(out):
        os.remove(out)
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"convert_mdb: {argv} failed: {child.stderr.read().decode()}")
    return elapsed, usage.ru_maxrss

def ours(mdb, out):
    return [program, "convert-mdb", mdb, out]

def pipeline(mdb, out):
    # The whole pipeline, as one shell with its two processes, is what is timed.
    return ["bash", "-c", f'mdb-export "{mdb}" 销售 | sqlite3 "{out}" ".import --csv /dev/stdin 销售"']

def median_times(mdb):
    a, b = [], []
    for _ in range(5):
        a.append(run(ours(mdb, f"{work}/ours.db"), f"{work}/ours.db")[0])
        b.append(run(pipeline(mdb, f"{work}/theirs.db"), f"{work}/theirs.db")[0])
    return statistics.median(a), statistics.median(b)

large = f"{work}/large.mdb"
mine, theirs = median_times(large)
print(f"100,000 rows: convert-mdb {mine*1000:.0f} ms, mdb-export | sqlite3 {theirs*1000:.0f} ms, "
      f"{theirs/mine:.1f}x (target: at least 2x)")
for label, mdb in (("25,000", f"{work}/small.mdb"), ("100,000", large)):
    _, rss = run(ours(mdb, f"{work}/ours.db"), f"{work}/ours.db")
    print(f"peak memory of convert-mdb at {label} rows: {rss/1024:.1f} MiB")
PY
