#!/bin/bash
# Compressed siblings for the wire, against how sites make them today: over the pages, style
# sheets and scripts of python3.11-doc, in place,
#   ours:   tersanova-cli -q -r -j2 --precompress (brotli -q 11 and gzip through libdeflate)
#   theirs: tersanova-cli -q -r -j2, then find | xargs -P2 of brotli -q 11 -k and gzip -9 -k
# each timed (best of ROUNDS, alternated), then both again after one page is edited (ours must
# leave nothing stale). Then the sizes: per file, our .br and .gz against brotli -q 11's and
# gzip -9's (and zopfli's on the first SAMPLE files), and the table of bytes on disk and bytes
# sent (gzip -9, brotli -q 11 per file) for the tree as it is, as tersanova-cli leaves it and as
# Debian's minify does.
# Usage: bench/precompress_timing.sh CLI [WORK_FOLDER] [ROUNDS] [SAMPLE]
set -eu
cli=$(realpath "$1")
work=${2:-/tmp}/tersanova-precompress-timing
rounds=${3:-2}
sample=${4:-40}
where=disk
. "$(dirname "$0")/tree_setup.sh"
(cd "$source_tree" && find . \( -name '*.css' -o -name '*.js' \) -print0 |
    xargs -0 cp --parents -t "$trees/html")
echo "tree: $(find "$trees/html" -type f | wc -l) files, $(du -sb "$trees/html" | cut -f1) bytes"
web_files() { find "$1" -type f \( -name '*.html' -o -name '*.css' -o -name '*.js' \) -print0; }
theirs() {
    "$cli" -q -r -j2 "$1" &&
        web_files "$1" | xargs -0 -P2 -n 16 sh -c \
            'for f; do brotli -q 11 -k -f "$f" && gzip -9 -k -f "$f" || exit 1; done' sh
}
edit() { printf '<p>an   edit</p>\n' >> "$1/library/os.html"; }
for round in $(seq "$rounds"); do
    for who in ours theirs; do
        rm -rf "$trees/$who"; cp -r "$trees/html" "$trees/$who"
    done
    timed ours "$cli" -q -r -j2 --precompress "$trees/ours"
    timed theirs theirs "$trees/theirs"
    edit "$trees/ours"; edit "$trees/theirs"
    timed ours-after-an-edit "$cli" -q -r -j2 --precompress "$trees/ours"
    timed theirs-after-an-edit theirs "$trees/theirs"
done
for figure in "$work"/best.*; do
    echo "$(basename "$figure" | sed 's/^best\.//'): $(cat "$figure") s"
done

# What a visitor downloads: the tree as it is, as tersanova-cli leaves it, as minify does.
rm -rf "$trees/min"; minify -r -o "$trees/min/" "$trees/html" >/dev/null
rm -rf "$trees/safe"; cp -r "$trees/html" "$trees/safe"; "$cli" -q -r "$trees/safe"
python3 - "$trees" "$sample" <<'PY'
import os, subprocess, sys
from concurrent.futures import ThreadPoolExecutor
trees, sample = sys.argv[1], int(sys.argv[2])
def files(root):
    return sorted(os.path.relpath(os.path.join(r, n), root) for r, _, ns in os.walk(root)
                  for n in ns if n.endswith((".html", ".css", ".js")))
def size(command, path):
    return len(subprocess.run(command + [path], capture_output=True, check=True).stdout)
pool = ThreadPoolExecutor(2)
names = files(f"{trees}/ours")
ratio = {"br": [], "gz": []}
for rel in names:
    page = f"{trees}/ours/{rel}"
    for suffix, command in (("br", ["brotli", "-q", "11", "-c"]), ("gz", ["gzip", "-9", "-c"])):
        ours = f"{page}.{suffix}"
        if os.path.exists(ours):
            ratio[suffix].append((os.path.getsize(ours) / size(command, page), rel))
for suffix, found in ratio.items():
    worst = max(found)
    print(f".{suffix}: {len(found)} siblings; ours / the tool's, per file: at most "
          f"{worst[0]:.4f} ({worst[1]}), mean {sum(r for r, _ in found) / len(found):.4f}")
zopfli = sum(pool.map(lambda rel: size(["zopfli", "-c"], f"{trees}/ours/{rel}"), names[:sample]))
ours_gz = sum(os.path.getsize(f"{trees}/ours/{rel}.gz") for rel in names[:sample]
              if os.path.exists(f"{trees}/ours/{rel}.gz"))
print(f"first {sample} files: zopfli {zopfli} bytes, our .gz {ours_gz} bytes")
print("| | on disk | gzip -9 | brotli -q 11 |")
print("|---|---|---|---|")
for label, root in (("original", "html"), ("tersanova-cli (safe default)", "safe"),
                    ("Debian minify", "min")):
    paths = [f"{trees}/{root}/{rel}" for rel in files(f"{trees}/{root}")]
    disk = sum(os.path.getsize(p) for p in paths)
    gz = sum(pool.map(lambda p: size(["gzip", "-9", "-c"], p), paths))
    br = sum(pool.map(lambda p: size(["brotli", "-q", "11", "-c"], p), paths))
    print(f"| {label} | {disk:,} | {gz:,} | {br:,} |")
PY
