#!/bin/bash
# Fills fuzz/corpus/<target>/ with seeds: the developers' corpus beside the
# project (when there is one), the examples and the kept crash inputs.
# The corpus directories are build products and are not committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
shared="${SONDRIX_CORPUS:-$root/../shared/corpus}"
out="$here/corpus"
# Seeds longer than this are cut: the fuzzer works on the first bytes anyway.
max_seed=65536

mkdir -p "$out/fuzz_examine" "$out/fuzz_song_message" "$out/fuzz_name_list" "$out/fuzz_archive"

seed() { # seed TARGET NAME FILE
    head -c "$max_seed" "$3" >"$out/$1/$2"
}

le32() { # le32 VALUE: its four bytes, low byte first
    printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"
    printf "\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"
}

sources=()
if [ -f "$shared/MANIFEST.tsv" ]; then
    while IFS=$'\t' read -r path _; do
        [ "$path" = path ] && continue
        [ -f "$shared/$path" ] && sources+=("$shared/$path")
    done <"$shared/MANIFEST.tsv"
else
    echo "seed_corpus: no corpus at $shared, seeding from examples/ only"
fi
for f in "$root"/examples/* "$root"/tests/fixtures/fuzz/*; do
    [ -f "$f" ] && sources+=("$f")
done

n=0
for f in "${sources[@]}"; do
    n=$((n + 1))
    seed fuzz_examine "$n-$(basename "$f")" "$f"
    # An MPEG stream keeps its tag in its last 128 bytes: seed those too.
    size=$(stat -c %s "$f")
    if [ "$size" -gt "$max_seed" ]; then
        { head -c 4096 "$f"; tail -c 128 "$f"; } >"$out/fuzz_examine/$n-tail-$(basename "$f")"
    fi
done

# Song message seeds: a 16-byte locator (length, offset, packed size as
# 32-bit little-endian, then flags, line end, blank, width) and a file.
locator() { # locator LENGTH OFFSET PACKED_SIZE FLAGS LINE_END BLANK WIDTH
    le32 "$1"
    le32 "$2"
    le32 "$3"
    printf "\\x$(printf %02x "$4")\\x$(printf %02x "$5")\\x$(printf %02x "$6")\\x$(printf %02x "$7")"
}
text="This is line one.\rLine two of the message\rand a third one, rather longer than the others so that it needs a break.\r"
m="$out/fuzz_song_message"
{ locator 120 0 0 0 13 32 80; printf '%b' "$text"; } >"$m/cr-lines"
{ locator 96 0 0 0 255 32 32; printf '%b' "$text"; } >"$m/fixed-width"
{ locator 60 2 0 0 10 95 40; printf 'xxline_one\nline_two\n____\n'; } >"$m/underscores"
{ locator 300 0 12 1 13 32 80; printf 'AB\xff\x2a\x50\rC\xff\x20\x10\xff'; } >"$m/packed-runs"
{ locator 65535 0 0 0 0 32 22; printf 'IT sample message\0\0\0'; } >"$m/zero-ends"
k=0
for f in "${sources[@]}"; do
    k=$((k + 1))
    [ $k -gt 40 ] && break
    { locator 4000 $((k * 37)) 0 0 13 32 76; head -c 8192 "$f"; } >"$m/file-$k"
done
# Name list seeds: the row count (16-bit), the screen (0 25 rows, 1 43, 2 50, 3 24),
# the step count and 3 bytes per step (0 switch, 1 draw at a top, 2 look up
# lines), then per row a left and a right cell as a length and characters.
cell() { printf "\\x$(printf %02x ${#1})%s" "$1"; }
grouped() { # grouped INSTRUMENTS SAMPLES_EACH
    local i s
    for i in $(seq "$1"); do
        for s in $(seq "$2"); do
            if [ "$s" = 1 ]; then cell "$(printf '%3d  Instrument %d' "$i" "$i")"; else cell ""; fi
            cell "$(printf '%3d  sample %d.%d' "$s" "$i" "$s")"
        done
    done
}
l="$out/fuzz_name_list"
{ printf '\x1e\x00\x00\x04\x00\x02\x00\x00\x01\x00\x00\x05\x00\x00\x0b\x00'; grouped 10 3; } >"$l/ten-by-three"
{ printf '\x06\x00\x01\x03\x01\x02\x00\x00\x00\x00\x00\x00\x00'; grouped 3 2; } >"$l/three-by-two"
{ printf '\x00\x01\x02\x03\x00\x00\x00\x01\xff\xff\x00\x00\x00'; grouped 64 4; } >"$l/full-list"
{ printf '\x0a\x00\x00\x02\x00\x00\x00\x00\x00\x00'; grouped 10 1; } >"$l/one-sample-each"

# Archive seeds, made with the packers that are installed: a few examples
# per archive, a compressed stream of each kind, a ZIP in a ZIP and an
# encrypted ZIP. The examination target gets them too.
a="$out/fuzz_archive"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
few=(protracker.mod harbour.xm playlist.txt midnight.it)
has() { command -v "$1" >/dev/null; }
(
    cd "$root/examples"
    tar -cf "$work/few.tar" "${few[@]}"
    has gzip && gzip -c "$work/few.tar" >"$work/few.tar.gz" && gzip -c harbour.xm >"$work/harbour.xm.gz"
    has bzip2 && bzip2 -c harbour.xm >"$work/harbour.xm.bz2"
    has xz && xz -c "$work/few.tar" >"$work/few.tar.xz" && xz -c lounge.s3m >"$work/lounge.s3m.xz"
    has zstd && zstd -q -c midnight.it >"$work/midnight.it.zst"
    if has zip; then
        zip -q -X "$work/few.zip" "${few[@]}"
        zip -q -X -P secret "$work/secret.zip" protracker.mod
        zip -q -X -j "$work/nested.zip" "$work/few.zip" rainy.mtm
    fi
    has 7z && 7z a -bd -bso0 -bsp0 "$work/few.7z" "${few[@]}" >/dev/null
    true
)
# An ArcFS archive of RISC OS holding one file stored: the header, its entry
# and the end marker, then the file. libarchive has no writer for it.
arcfs_stored() { # arcfs_stored FILE NAME
    local size
    size=$(stat -c %s "$1")
    printf 'Archive\0'
    le32 72; le32 168; le32 40; le32 100
    head -c 72 /dev/zero
    printf '\x82%s' "$2"
    head -c $((11 - ${#2})) /dev/zero
    le32 "$size"; le32 0; le32 0; le32 3; le32 "$size"; le32 0
    head -c 36 /dev/zero
    cat "$1"
}
arcfs_stored "$root/examples/protracker.mod" "pt/mod" >"$work/stored.arc"
for f in "$work"/*; do
    cp "$f" "$a/$(basename "$f")"
    cp "$f" "$out/fuzz_examine/archive-$(basename "$f")"
done

echo "seed_corpus: $n files for fuzz_examine, $(ls "$m" | wc -l) for fuzz_song_message, $(ls "$l" | wc -l) for fuzz_name_list, $(ls "$a" | wc -l) for fuzz_archive"
