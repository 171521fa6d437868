#!/usr/bin/env python3
"""Reads a Prometheus text page on stdin with prometheus_client's parser (the one Prometheus'
Python tools use) and prints each sample as `name{label="value",...} value`, labels sorted.
Exits 77 when prometheus_client is not installed, 1 when the page does not parse."""
import sys

try:
    from prometheus_client.parser import text_string_to_metric_families
except ImportError:
    sys.exit(77)

try:
    for family in text_string_to_metric_families(sys.stdin.read()):
        for sample in family.samples:
            labels = ",".join(f'{k}="{v}"' for k, v in sorted(sample.labels.items()))
            print(f"{sample.name}{{{labels}}} {sample.value!r}")
except Exception as error:  # the parser raises ValueError and others on a bad page
    print(f"parse error: {error}", file=sys.stderr)
    sys.exit(1)
