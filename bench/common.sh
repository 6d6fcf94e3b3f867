# The benchmark scripts' shared part, sourced once they have set files (the
# collection size): the settings, the build, the work directory, the
# collection in $work/all with one wildcard per directory in patterns, and
# the timing helpers.
#   BENCH_BUILD   build directory (default build-bench)
#   BENCH_REPEAT  timed runs of each; the best counts (default 3)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
build="${BENCH_BUILD:-$root/build-bench}"
repeat="${BENCH_REPEAT:-3}"
shared="${SONDRIX_CORPUS:-$root/../shared/corpus}"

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
dirs=("$work"/all/d*)
patterns=()
for d in "${dirs[@]}"; do patterns+=("$d/*"); done

calc() { awk "BEGIN { print $1 }"; }

# Wall time of the best of $repeat runs of a command, in seconds.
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

# The median of the numbers on standard input, one or more a line.
median_of() {
    tr ' ' '\n' | awk 'NF' | sort -g |
        awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

rate() { awk "BEGIN { printf \"%d\", $files / $1 }"; }

# A row of the tables: the tool in a column of width $1, its seconds $3
# and its files per second.
table_row() { printf "%-${1}s %10.3f %12s\n" "$2" "$3" "$(rate "$3")"; }

# Peak resident memory of a command, in KiB.
peak_kib() {
    /usr/bin/time -f %M -o "$work/time" "$@" >/dev/null 2>&1
    tail -n 1 "$work/time"
}
