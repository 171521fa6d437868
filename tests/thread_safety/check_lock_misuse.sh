#!/usr/bin/env bash
# Compiles lock_misuse.cc with clang's thread-safety analysis: the correct code must compile and
# every misuse must fail with a thread-safety error. Exit 77 (skipped) where clang++ is absent.
set -u
root=$1
compiler=$(command -v clang++ || true)
if [ -z "$compiler" ]; then
  echo "clang++ is not installed; the lock annotations are not checked here"
  exit 77
fi
compile() {
  "$compiler" -std=c++20 -fsyntax-only -Wthread-safety -Werror -I"$root" -DMISUSE="$1" \
    "$root/tests/thread_safety/lock_misuse.cc" 2>&1
}
status=0
if ! output=$(compile 0); then
  echo "the correct use does not compile:"; echo "$output"; status=1
fi
for misuse in 1 2 3 4; do
  if output=$(compile "$misuse"); then
    echo "misuse $misuse compiles, so the analysis does not see it"; status=1
  elif ! grep -q -- '-Wthread-safety' <<<"$output"; then
    echo "misuse $misuse fails for another reason:"; echo "$output"; status=1
  fi
done
exit $status
