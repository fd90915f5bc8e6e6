#!/usr/bin/env bash
# Runs each libFuzzer target for a few seconds on its seeds, all at once:
#   tools/run_fuzzers.sh BUILD_DIR SECONDS TARGET...
# The seeds are the progress fixtures of the unit tests and fuzz/seeds/; what
# the fuzzers find goes to a temporary folder, never into the source tree.
# Silent on success but for one line; a finding prints its log and input.
set -u
build="$1" seconds="$2"
shift 2
root="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pids=()
for t in "$@"; do
  mkdir -p "$work/$t/corpus" "$work/$t/found"
  "$build/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/$t/found/" "$work/$t/corpus" \
    "$root/tests/fixtures/progress" "$root/fuzz/seeds" > "$work/$t/log" 2>&1 &
  pids+=("$!")
done

fail=0 runs=()
for i in "${!pids[@]}"; do
  t="${*:i+1:1}"
  if ! wait "${pids[$i]}"; then
    echo "$t: FAILED"
    tail -n 40 "$work/$t/log"
    for f in "$work/$t/found"/*; do [ -e "$f" ] && { echo "input $f:"; od -c "$f" | head -20; }; done
    fail=1
  fi
  runs+=("$t $(grep -o 'Done [0-9]* runs' "$work/$t/log" | tail -1 | tr -dc 0-9) runs")
done
[ "$fail" -eq 0 ] && echo "fuzzers, ${seconds} s each: $(IFS=,; echo "${runs[*]}" | sed 's/,/, /g')"
exit "$fail"
