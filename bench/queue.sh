#!/usr/bin/env bash
# What keeping the window's list costs: the main thread's time per change of a row (a batch's started,
# percents, output and done) with the list kept against the same changes without, and restoring a kept
# list of ROWS rows: time, and peak memory against the program before it read the list.
# Usage: bench/queue.sh [rows=100000]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

rows=${1:-100000}
echo "Building (Release, $bench_build)..."
bench_build_targets bench_queue
helper=$bench_build/bench/bench_queue

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen

read -r _ added _ kept _ plain < <("$helper" changes "$rows" "$tmp/state")
size=$(stat -c %s "$tmp/state/quorrel.queue")
read -r _ restored _ ms _ peak _ before < <("$helper" restore "$tmp/state")
[[ $restored -eq $rows ]] || { echo "restored $restored of $rows rows" >&2; exit 1; }

printf 'Keeping, per change of a row: %.2f us with the list kept, %.2f us without (%s x)\n' \
    "$kept" "$plain" "$(bench_ratio "$kept" "$plain")"
printf 'Adding %d rows with the list kept: %d ms; the journal written whole: %d MB\n' \
    "$rows" "$added" $((size / 1000000))
printf 'Restoring %d rows: %d ms, peak memory %d MB (%d MB before reading it, %d MB for the list)\n' \
    "$rows" "$ms" $((peak / 1024)) $((before / 1024)) $(((peak - before) / 1024))
