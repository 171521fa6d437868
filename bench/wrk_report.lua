-- wrk's end-of-run hook for the bench scripts: the line
-- "RESULT <req/s> <p50 ms> <p99 ms> <socket errors> <non-2xx answers>" for the script to read,
-- then "REQUESTS <answers counted>" for a script that divides by the requests themselves.
done = function(summary, latency, requests)
  io.write(string.format("RESULT %.0f %.3f %.3f %d %d\n", summary.requests / (summary.duration / 1e6),
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, summary.errors.connect +
    summary.errors.read + summary.errors.write + summary.errors.timeout, summary.errors.status))
  io.write(string.format("REQUESTS %d\n", summary.requests))
end
