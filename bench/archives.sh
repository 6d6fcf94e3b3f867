#!/bin/bash
# The archive benchmark: the collection of run.sh, BENCH_FILES files
# (default 100000), packed as ZIP files of 100 files each in name order,
# then `sondrix -c` timed over the ZIP files and over the same files
# unpacked, best of BENCH_REPEAT runs, with the peak memory of each.
#   BENCH_FILES   collection size (default 100000)
#   BENCH_BUILD   build directory (default build-bench)
#   BENCH_REPEAT  timed runs of each; the best counts (default 3)
set -euo pipefail
command -v zip >/dev/null || { echo "bench: zip is not installed"; exit 1; }
files="${BENCH_FILES:-100000}"
source "$(dirname "$0")/common.sh"
per_zip=100

mkdir -p "$work/groups" "$work/zips"
find "$work/all" -type f | sort | split -l "$per_zip" -a 5 - "$work/groups/g"
ls "$work/groups" | xargs -P "${JOBS:-4}" -I{} sh -c \
    "zip -q -j '$work/zips/{}.zip' -@ <'$work/groups/{}'"
echo "collection: $(du -sh "$work/all" | cut -f1) unpacked, $(du -sh "$work/zips" | cut -f1)" \
    "in $(ls "$work/zips" | wc -l) ZIP files"

run_unpacked() { LC_ALL=C "$sondrix" -c "${patterns[@]}"; }
run_zips() { LC_ALL=C "$sondrix" -c "$work/zips/*"; }

# Warm the page cache once so that both runs read from memory.
cat "$work"/zips/* >/dev/null
find "$work/all" -type f -print0 | xargs -0 cat >/dev/null
t_unpacked=$(best_time run_unpacked)
t_zips=$(best_time run_zips)
echo
printf '%-16s %10s %12s %14s\n' "" seconds files/s "peak KiB"
printf '%-16s %10.3f %12s %14s\n' unpacked "$t_unpacked" "$(rate "$t_unpacked")" \
    "$(peak_kib env LC_ALL=C "$sondrix" -c "${patterns[@]}")"
printf '%-16s %10.3f %12s %14s\n' "in ZIP files" "$t_zips" "$(rate "$t_zips")" \
    "$(peak_kib env LC_ALL=C "$sondrix" -c "$work/zips/*")"
printf '\nZIP files / unpacked time: %.2f times (peak memory goal: under 32768 KiB)\n' \
    "$(calc "$t_zips / $t_unpacked")"
