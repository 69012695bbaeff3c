#!/bin/sh
# Times tersanova-cli over whole trees against cp -r of the same trees, best of ROUNDS:
#   in place: the HTML files of python3.11-doc, `-r --no-sync` against `cp -r`, and the default
#             durable store against `cp -r` followed by `sync`, each with -j1 and -j2;
#   --output: the whole python3.11-doc tree (pages compressed, other files copied) against
#             `cp -r`, and durable against `cp -r` + `sync`.
# Usage: bench/cli_tree_timing.sh CLI [WORK_FOLDER] [ROUNDS]
set -eu
cli=$(realpath "$1")
work=${2:-/tmp}/tersanova-cli-tree-timing
rounds=${3:-5}
source_tree=/usr/share/doc/python3.11/html
[ -d "$source_tree" ] || { echo "python3.11-doc is not installed" >&2; exit 1; }

now() { date +%s.%N; }
rm -rf "$work"
mkdir -p "$work/html"
cp -r "$source_tree" "$work/full"
(cd "$source_tree" && find . -name '*.html' -print0 | xargs -0 cp --parents -t "$work/html")
echo "html tree: $(find "$work/html" -type f | wc -l) files, $(du -sb "$work/html" | cut -f1) bytes"
echo "full tree: $(find "$work/full" -type f | wc -l) files, $(du -sb "$work/full" | cut -f1) bytes"

# best NAME SECONDS: keeps the smallest figure of each name
best() {
    old=$(cat "$work/best.$1" 2>/dev/null || echo 999999)
    if [ "$(echo "$2 < $old" | bc)" = 1 ]; then echo "$2" > "$work/best.$1"; fi
}
# timed NAME COMMAND...: runs the command after a sync and records its time
timed() {
    name=$1; shift
    sync
    start=$(now); "$@"; end=$(now)
    best "$name" "$(echo "$end - $start" | bc)"
}
for round in $(seq "$rounds"); do
    for tree in html full; do
        rm -rf "$work/cp"
        timed "cp-$tree" cp -r "$work/$tree" "$work/cp"
        rm -rf "$work/cp"
        timed "cp-sync-$tree" sh -c "cp -r '$work/$tree' '$work/cp' && sync"
    done
    for jobs in 1 2; do
        for mode in no-sync durable; do
            rm -rf "$work/in-place"; cp -r "$work/html" "$work/in-place"
            flag=""; [ "$mode" = no-sync ] && flag=--no-sync
            timed "in-place-$mode-j$jobs" "$cli" -q -r $flag -j"$jobs" "$work/in-place"
            rm -rf "$work/out"
            timed "output-$mode-j$jobs" "$cli" -q -r $flag -j"$jobs" -o "$work/out" "$work/full"
        done
    done
done
for figure in "$work"/best.*; do
    echo "$(basename "$figure" | sed 's/^best\.//'): $(cat "$figure") s"
done
rm -rf "$work"
