#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints what one run of kwquote costs next to /bin/true: instructions
# (valgrind's callgrind), wall time (hyperfine) and heap allocations
# (valgrind's memcheck). It prints figures; it is not a test.
#
# usage: bench/bench.sh [PATH-TO-KWQUOTE]    (default: build/kwquote)
#
# The quotation file has 1200 records made of the lines of the shipped
# collection, all numbered -1: whatever the time, every record is below the
# chosen number, so the program reads and passes over all 1200 of them.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$top/build/kwquote}
case $exe in /*) ;; *) exe=$(pwd)/$exe ;; esac

for tool in valgrind hyperfine python3 cc; do
  command -v "$tool" >/dev/null || {
    echo "bench: $tool is missing: install the Debian package $tool" >&2
    exit 1
  }
done
[ -x "$exe" ] || {
  echo "bench: $exe is not built: cmake -S . -B build && cmake --build build" >&2
  exit 1
}

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$top/data/kwquotes" "$dir/kwquotes" <<'PY'
import sys
texts = [l[6:] for l in open(sys.argv[1], encoding="ascii").read().splitlines()]
with open(sys.argv[2], "w", encoding="ascii", newline="\n") as f:
    for i in range(1200):
        f.write("%5d %s\n" % (-1, texts[i % len(texts)]))
PY
cc -O2 -o "$dir/clock" "$top/bench/clock.c"
cd "$dir"
echo "quotation file: 1200 records, $(wc -c < kwquotes) bytes, all read"

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
allocations() {
  valgrind "$@" 2>&1 >/dev/null | sed -n 's/.*total heap usage: *\([0-9,]*\) allocs.*/\1/p'
}

echo "(clock: a program that only reads the local time, as kwquote does)"

ki=$(instructions "$exe")
ti=$(instructions /bin/true)
ci=$(instructions ./clock)
echo "instructions per run: kwquote $ki, /bin/true $ti, clock $ci;" \
  "kwquote / true $(python3 -c "print('%.2f' % ($ki / $ti))") (target: at most 2.5)"

# Process start-up times wander on a busy machine: the three programs are
# timed in turns, ten rounds each, and the median of the rounds is shown.
for round in 1 2 3 4 5 6 7 8 9 10; do
  hyperfine -N --warmup 50 --runs 300 --export-json "$dir/times$round.json" \
    /bin/true ./clock "$exe" >/dev/null 2>&1
done
python3 - "$dir"/times*.json <<'PY'
import json, statistics, sys
rounds = [[x["mean"] for x in json.load(open(f))["results"]] for f in sys.argv[1:]]
t, c, k = (statistics.median(r[i] for r in rounds) for i in range(3))
print("wall time per run: kwquote %.0f us, /bin/true %.0f us, clock %.0f us;"
      " kwquote / true %.2f (target: at most 1.10)"
      % (k * 1e6, t * 1e6, c * 1e6, k / t))
PY

echo "heap allocations per run: kwquote $(allocations "$exe")," \
  "/bin/true $(allocations /bin/true), clock $(allocations ./clock) (target: 0)"
