#!/bin/bash
# The catalogue benchmark: a collection of BENCH_FILES files (default
# 100000, made as the collection benchmark makes its own), and side by side
# in one run, the tools taking turns, the files per second of `sondrix -c
# -j1`, `sondrix --json -j1`, `sondrix -c` on every core, `file -b` and the
# open-read-close floor; then
# peak memory with -j1 and on every core at a tenth of the collection and at
# all of it, and the reads and user time per file of `sondrix -c -j1`.
#   BENCH_FILES   collection size (default 100000)
#   BENCH_BUILD   build directory (default build-bench)
#   BENCH_ROUNDS  rounds in which every tool runs once; medians count (default 9)
#   BENCH_FILE_ROUNDS  the first rounds that run file -b too, the slowest
#                 tool and in no goal (default 3)
set -euo pipefail
files="${BENCH_FILES:-100000}"
source "$(dirname "$0")/common.sh"
floor="$build/bench/bench_floor"
find "$work/all" -type f | sort >"$work/list"
cores=$(nproc)
echo "collection: $files files, $(du -sh "$work/all" | cut -f1) in ${#dirs[@]} directories; $cores cores"

run_c1() { LC_ALL=C "$sondrix" -c -j1 "$@"; }
run_json1() { LC_ALL=C "$sondrix" --json -j1 "$@"; }
run_call() { LC_ALL=C "$sondrix" -c "$@"; }
run_jsonall() { LC_ALL=C "$sondrix" --json "$@"; }
run_file() { file -b -f "$work/list"; }

# Warm the page cache once so that every tool reads from memory.
xargs -a "$work/list" cat >/dev/null

# The machine may be shared: the tools take turns, one run each a round,
# so that a busy spell falls on all of them alike; each tool's median
# counts, and each ratio is the median of the rounds' ratios.
run_floor() { "$floor" "${dirs[@]}"; }
rounds="${BENCH_ROUNDS:-9}"
tools=(floor c1 json1 call jsonall file)
declare -A runs
for round in $(seq "$rounds"); do
    for tool in "${tools[@]}"; do
        [ "$tool" = file ] && [ "$round" -gt "${BENCH_FILE_ROUNDS:-3}" ] && continue
        start=$(date +%s.%N)
        if [ "$tool" = file ] || [ "$tool" = floor ]; then
            "run_$tool" >/dev/null 2>&1
        else
            "run_$tool" "${patterns[@]}" >/dev/null 2>&1
        fi
        end=$(date +%s.%N)
        runs[$tool]+="$(calc "$end - $start") "
    done
done
t_of() { echo "${runs[$1]}" | median_of; }
# The median over the rounds of the ratio of tool $1 to tool $2.
ratio_of() {
    paste -d' ' <(echo "${runs[$1]}" | tr ' ' '\n') <(echo "${runs[$2]}" | tr ' ' '\n') |
        awk 'NF == 2 { print $1 / $2 }' | median_of
}
t_c1=$(t_of c1)
t_json1=$(t_of json1)
t_call=$(t_of call)
t_jsonall=$(t_of jsonall)
t_file=$(t_of file)
t_floor=$(t_of floor)

echo
echo "median of $rounds rounds (file -b: ${BENCH_FILE_ROUNDS:-3}):"
printf '%-22s %10s %12s\n' tool seconds files/s
table_row 22 "sondrix -c -j1" "$t_c1"
table_row 22 "sondrix --json -j1" "$t_json1"
table_row 22 "sondrix -c (-j$cores)" "$t_call"
table_row 22 "sondrix --json (-j$cores)" "$t_jsonall"
table_row 22 "file -b" "$t_file"
table_row 22 "floor" "$t_floor"
echo
printf -- '--json / -c time (-j1):    %6.2f times (goal: at most 1.2)\n' "$(ratio_of json1 c1)"
printf -- '-c -j1 / floor time:       %6.2f times (goal: at most 1.5)\n' "$(ratio_of c1 floor)"
printf -- '-c all cores / -j1 speed:  %6.2f times (goal: at least 5 on 15 cores)\n' \
    "$(ratio_of c1 call)"
printf -- 'sondrix -c -j1 / file -b:  %6.1f times as fast\n' "$(calc "$t_file / $t_c1")"

tenth=$(( (${#patterns[@]} + 9) / 10 ))
echo
echo "sondrix peak memory (maximum resident set):"
for jobs in 1 "$cores"; do
    small=$(LC_ALL=C peak_kib "$sondrix" -c -j "$jobs" "${patterns[@]:0:$tenth}")
    all=$(LC_ALL=C peak_kib "$sondrix" -c -j "$jobs" "${patterns[@]}")
    json=$(LC_ALL=C peak_kib "$sondrix" --json -j "$jobs" "${patterns[@]}")
    printf '  -j%-3s %6d files: %6d KiB, %6d files: %6d KiB, --json: %6d KiB\n' "$jobs" \
        "$(( files * tenth / ${#patterns[@]} ))" "$small" "$files" "$all" "$json"
done
echo "  (goals: under 8192 KiB with -j1, under 32768 KiB on every core, flat)"

# Where the time of -c -j1 goes: user and system seconds, and the reads.
/usr/bin/time -f '%U %S' -o "$work/cpu" env LC_ALL=C "$sondrix" -c -j1 "${patterns[@]}" >/dev/null 2>&1
read -r user sys <"$work/cpu"
/usr/bin/time -f '%U %S' -o "$work/cpu" "$floor" "${dirs[@]}" >/dev/null 2>&1
read -r floor_user floor_sys <"$work/cpu"
echo
printf 'sondrix -c -j1: user %.2f s, system %.2f s (%.2f and %.2f us per file)\n' "$user" "$sys" \
    "$(calc "$user * 1000000 / $files")" "$(calc "$sys * 1000000 / $files")"
printf 'floor:          user %.2f s, system %.2f s\n' "$floor_user" "$floor_sys"
if command -v strace >/dev/null; then
    strace -f -c -o "$work/strace" env LC_ALL=C "$sondrix" -c -j1 "${patterns[@]}" >/dev/null 2>&1 || true
    reads=$(awk '$NF ~ /^(read|pread64|readv|preadv)$/ {s += $4} END {print s + 0}' "$work/strace")
    total=$(awk '$NF == "total" {print $4}' "$work/strace")
    printf 'sondrix -c -j1: %.2f system calls, %.2f reads per file\n' "$(calc "$total / $files")" \
        "$(calc "$reads / $files")"
fi
