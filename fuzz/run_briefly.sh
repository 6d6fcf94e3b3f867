#!/bin/bash
# Builds the fuzz targets and runs each for a short while on its seeds, as
# CI does. Exits non-zero when a target crashes, leaks or hangs; skips (exit
# 0) when clang 14 or its libFuzzer runtime is missing.
#   FUZZ_SECONDS  run time per target (default 20)
#   FUZZ_BUILD    build directory (default build-fuzz)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
seconds="${FUZZ_SECONDS:-20}"
build="${FUZZ_BUILD:-$root/build-fuzz}"

if ! command -v clang++-14 >/dev/null; then
    echo "run_briefly: clang++-14 not found, fuzzing skipped"
    exit 0
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/p.cpp"
if ! clang++-14 -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
    echo "run_briefly: clang 14 has no libFuzzer runtime (libclang-rt-14-dev), fuzzing skipped"
    exit 0
fi

set -e
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSONDRIX_FUZZ=ON -DSONDRIX_TESTS=OFF -DSONDRIX_WERROR=ON >/dev/null
cmake --build "$build" -j "${JOBS:-4}" >/dev/null
"$here/seed_corpus.sh"
set +e

failed=0
for target in fuzz_examine fuzz_song_message fuzz_name_list fuzz_archive; do
    bin="$build/fuzz/$target"
    [ -x "$bin" ] || { echo "run_briefly: $target not built, skipped"; continue; }
    dict=()
    [ -f "$here/$target.dict" ] && dict=(-dict="$here/$target.dict")
    artifacts="$here/artifacts/$target"
    mkdir -p "$artifacts"
    echo "run_briefly: $target for ${seconds}s"
    if ! "$bin" -max_total_time="$seconds" -max_len=70000 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 "${dict[@]}" "$here/corpus/$target" \
        >"$artifacts/run.log" 2>&1; then
        echo "run_briefly: $target FAILED; its log, then the inputs kept in $artifacts:"
        tail -n 40 "$artifacts/run.log"
        ls "$artifacts"
        failed=1
    else
        grep -E '^(stat::number_of_executed_units|Done)' "$artifacts/run.log" || true
    fi
done
exit $failed
