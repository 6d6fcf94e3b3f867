#!/bin/bash
# The archive benchmark: the collection of run.sh, BENCH_FILES files
# (default 100000), packed as ZIP files of 100 files each, then `sondrix -c`
# timed over the ZIP files and over the same files unpacked, best of
# BENCH_REPEAT runs (default 3), with the peak memory of each.
#   BENCH_FILES   collection size (default 100000)
#   BENCH_BUILD   build directory (default build-bench)
#   BENCH_REPEAT  timed runs of each; the best counts (default 3)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
files="${BENCH_FILES:-100000}"
build="${BENCH_BUILD:-$root/build-bench}"
repeat="${BENCH_REPEAT:-3}"
shared="${SONDRIX_CORPUS:-$root/../shared/corpus}"
per_zip=100

command -v zip >/dev/null || { echo "bench: zip is not installed"; exit 1; }
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONDRIX_BENCH=ON \
    -DSONDRIX_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-4}" >/dev/null
sondrix="$build/sondrix"

work="$(mktemp -d "${TMPDIR:-/tmp}/sondrix-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

sources=("$root"/examples/*)
if [ -f "$shared/MANIFEST.tsv" ]; then
    while IFS=$'\t' read -r path _; do
        [ "$path" != path ] && [ -f "$shared/$path" ] && sources+=("$shared/$path")
    done <"$shared/MANIFEST.tsv"
else
    echo "bench: no corpus at $shared; the collection is made from examples/ only"
fi
"$build/bench/make_collection_files" "$work/all" "$files" "${sources[@]}"
patterns=()
for d in "$work"/all/d*; do patterns+=("$d/*"); done

# Groups of $per_zip files in name order, each packed into one ZIP file.
mkdir -p "$work/groups" "$work/zips"
find "$work/all" -type f | sort | split -l "$per_zip" -a 5 - "$work/groups/g"
ls "$work/groups" | xargs -P "${JOBS:-4}" -I{} sh -c \
    "zip -q -j '$work/zips/{}.zip' -@ <'$work/groups/{}'"
echo "collection: $(du -sh "$work/all" | cut -f1) unpacked, $(du -sh "$work/zips" | cut -f1)" \
    "in $(ls "$work/zips" | wc -l) ZIP files"

calc() { awk "BEGIN { print $1 }"; }
best_time() {
    local best="" t start end
    for _ in $(seq "$repeat"); do
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s.%N)
        t=$(calc "$end - $start")
        if [ -z "$best" ] || [ "$(calc "$t < $best")" = 1 ]; then best=$t; fi
    done
    echo "$best"
}
peak_kib() {
    /usr/bin/time -f %M -o "$work/time" "$@" >/dev/null 2>&1
    tail -n 1 "$work/time"
}
run_unpacked() { LC_ALL=C "$sondrix" -c "${patterns[@]}"; }
run_zips() { LC_ALL=C "$sondrix" -c "$work/zips/*"; }

cat "$work"/zips/* >/dev/null
find "$work/all" -type f -print0 | xargs -0 cat >/dev/null
t_unpacked=$(best_time run_unpacked)
t_zips=$(best_time run_zips)
rate() { awk "BEGIN { printf \"%d\", $files / $1 }"; }
echo
printf '%-16s %10s %12s %14s\n' "" seconds files/s "peak KiB"
printf '%-16s %10.3f %12s %14s\n' unpacked "$t_unpacked" "$(rate "$t_unpacked")" \
    "$(peak_kib env LC_ALL=C "$sondrix" -c "${patterns[@]}")"
printf '%-16s %10.3f %12s %14s\n' "in ZIP files" "$t_zips" "$(rate "$t_zips")" \
    "$(peak_kib env LC_ALL=C "$sondrix" -c "$work/zips/*")"
printf '\nZIP files / unpacked time: %.2f times (peak memory goal: under 32768 KiB)\n' \
    "$(calc "$t_zips / $t_unpacked")"
