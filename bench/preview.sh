#!/bin/bash
# Time per file-manager preview: sondrix-preview (as lf, ranger and yazi run
# it) and the bare `sondrix -c`, over the examples, one process after another
# as a file manager starts them. Prints milliseconds per preview, and what
# starting /bin/true costs the same way, for the machine's state.
#   PREVIEW_ROUNDS   rounds over examples/ (default 8)
#   BENCH_BUILD      build directory (default build-bench)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${BENCH_BUILD:-$root/build-bench}"
rounds="${PREVIEW_ROUNDS:-8}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSONDRIX_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target sondrix >/dev/null
export PATH="$build:$root/contrib:$PATH"
files=()
for f in "$root"/examples/*; do
    case $f in *.txt) ;; *) files+=("$f") ;; esac
done
count=$((rounds * ${#files[@]}))

milliseconds_per() { # command...: runs it on every file, rounds times
    local start end
    start=$(date +%s%N)
    for ((i = 0; i < rounds; i++)); do
        for f in "${files[@]}"; do "$@" "$f" >/dev/null 2>&1 </dev/null; done
    done
    end=$(date +%s%N)
    awk -v ns=$((end - start)) -v n="$count" 'BEGIN { printf "%.2f", ns / n / 1e6 }'
}

preview() { sondrix-preview "$1" 80 40; }
bare() { sondrix -c -- "$1"; }
start_only() { /bin/true "$1"; }
echo "previews: $count ($rounds rounds over ${#files[@]} examples)"
echo "sondrix-preview FILE 80 40: $(milliseconds_per preview) ms per preview"
echo "sondrix -c FILE:            $(milliseconds_per bare) ms per file"
echo "/bin/true FILE (a start):   $(milliseconds_per start_only) ms"
