#!/bin/bash
# The collection benchmark: builds sondrix and the helpers, makes a
# collection of BENCH_FILES files (default 20000) in a temporary directory,
# and times `sondrix -c` and `sondrix --json` (each also with -t, the
# playing times), `file -b` and the floor program over it, side by side. Then Sondrix's peak memory at two collection sizes and its system
# calls per file, and the in-memory examination benchmark per kind.
#   BENCH_FILES   collection size (default 20000)
#   BENCH_BUILD   build directory (default build-bench)
#   BENCH_REPEAT  timed runs of each tool; the best counts (default 3)
set -euo pipefail
files="${BENCH_FILES:-20000}"
source "$(dirname "$0")/common.sh"
floor="$build/bench/bench_floor"
find "$work/all" -type f | sort >"$work/list"
echo "collection: $(du -sh "$work/all" | cut -f1) in ${#dirs[@]} directories"

# Raw bytes out (C), and the CP437 glyphs converted to UTF-8 as a user's
# terminal locale has them.
run_sondrix() { LC_ALL=C "$sondrix" -c "$@"; }
run_sondrix_utf8() { LC_ALL=C.UTF-8 "$sondrix" -c "$@"; }
run_sondrix_time() { LC_ALL=C "$sondrix" -c -t "$@"; }
run_json() { LC_ALL=C "$sondrix" --json "$@"; }
run_json_time() { LC_ALL=C "$sondrix" --json -t "$@"; }
run_file() { file -b -f "$work/list"; }

# Warm the page cache once so that every tool reads from memory.
cat "$work/list" | xargs cat >/dev/null

t_floor=$(best_time "$floor" "${dirs[@]}")
t_sondrix=$(best_time run_sondrix "${patterns[@]}")
t_utf8=$(best_time run_sondrix_utf8 "${patterns[@]}")
t_time=$(best_time run_sondrix_time "${patterns[@]}")
t_json=$(best_time run_json "${patterns[@]}")
t_json_time=$(best_time run_json_time "${patterns[@]}")
t_file=$(best_time run_file)

echo
printf '%-12s %10s %12s\n' tool seconds files/s
table_row 12 "sondrix -c" "$t_sondrix"
table_row 12 "  (UTF-8)" "$t_utf8"
table_row 12 "  -t" "$t_time"
table_row 12 "--json" "$t_json"
table_row 12 "  -t" "$t_json_time"
table_row 12 "file -b" "$t_file"
table_row 12 "floor" "$t_floor"
echo
printf 'sondrix / file -b speed:   %6.1f times, UTF-8 %6.1f (goal: at least 10)\n' \
    "$(calc "$t_file / $t_sondrix")" "$(calc "$t_file / $t_utf8")"
printf 'playing times (-t), time:  %6.2f times with -c, %6.2f with --json\n' \
    "$(calc "$t_time / $t_sondrix")" "$(calc "$t_json_time / $t_json")"
printf 'sondrix / floor time:      %6.2f times, UTF-8 %6.2f (goal: at most 2)\n' \
    "$(calc "$t_sondrix / $t_floor")" "$(calc "$t_utf8 / $t_floor")"

# Peak memory on a tenth of the collection and on all of it: it must not
# grow with the number of files.
tenth=$(( (${#patterns[@]} + 9) / 10 ))
# One thread, as the goal is for -j1 (without -j a collection takes every core).
small_kib=$(LC_ALL=C peak_kib "$sondrix" -c -j1 "${patterns[@]:0:$tenth}")
all_kib=$(LC_ALL=C peak_kib "$sondrix" -c -j1 "${patterns[@]}")
echo
echo "sondrix -c -j1 peak memory (maximum resident set):"
printf '  %6d files: %6d KiB\n' "$(( files * tenth / ${#patterns[@]} ))" "$small_kib"
printf '  %6d files: %6d KiB   (goal: under 8192 KiB)\n' "$files" "$all_kib"

# System calls per file over the whole collection, for sondrix and for the
# floor program.
if command -v strace >/dev/null; then
    per_file() { # per_file LABEL COMMAND...
        local label=$1
        shift
        strace -f -c -o "$work/strace" "$@" >/dev/null 2>&1 || true
        local total reads
        # Columns: % time, seconds, usecs/call, calls, [errors,] syscall.
        total=$(awk '$NF == "total" {print $4}' "$work/strace")
        reads=$(awk '$NF ~ /^(read|pread64|readv|preadv)$/ {s += $4} END {print s + 0}' "$work/strace")
        printf '  %-10s %6.2f calls per file, %5.2f reads per file\n' "$label" \
            "$(calc "$total / $files")" "$(calc "$reads / $files")"
        sort -k4 -n -r "$work/strace" | awk 'NF >= 5 && $NF != "total" && $NF != "syscall" {printf "      %-12s %8d\n", $NF, $4}' | head -n 8
    }
    echo
    echo "system calls over $files files (strace -c -f):"
    per_file sondrix env LC_ALL=C "$sondrix" -c "${patterns[@]}"
    per_file floor "$floor" "${dirs[@]}"
else
    echo "bench: strace not found, system calls not counted"
fi

echo
echo "examination alone, in memory, per kind (Google Benchmark):"
"$build/bench/examine_bench" --benchmark_min_time=0.05 2>/dev/null
