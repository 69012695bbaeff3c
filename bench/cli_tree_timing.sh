#!/bin/sh
# Times tersanova-cli over whole trees, side by side in one run with cp -r of the same trees and
# with Debian's minify, best of ROUNDS:
#   in place: the HTML files of python3.11-doc, `-r --no-sync` against `cp -r`, and the default
#             durable store against `cp -r` followed by `sync`, each with -j1 and the default
#             workers; the default `-q -r` against `minify -r -o` (neither waits for the disk);
#   --output: the whole python3.11-doc tree (pages compressed, other files copied) against
#             `cp -r`, and durable against `cp -r` + `sync`;
# and the peak resident memory of a durable batch in place. With "loop", the trees lie on a fresh
# 1 GiB ext4 image mounted by loop (needs root) instead of the work folder's own file system.
# Usage: bench/cli_tree_timing.sh CLI [WORK_FOLDER] [ROUNDS] [disk|loop]
set -eu
cli=$(realpath "$1")
work=${2:-/tmp}/tersanova-cli-tree-timing
rounds=${3:-5}
where=${4:-disk}
. "$(dirname "$0")/tree_setup.sh"
cp -r "$source_tree" "$trees/full"
echo "on $where: html tree $(find "$trees/html" -type f | wc -l) files, $(du -sb "$trees/html" | cut -f1) bytes;" \
     "full tree $(find "$trees/full" -type f | wc -l) files, $(du -sb "$trees/full" | cut -f1) bytes"

fresh() { rm -rf "$trees/in-place"; cp -r "$trees/html" "$trees/in-place"; }
for round in $(seq "$rounds"); do
    for tree in html full; do
        rm -rf "$trees/cp"
        timed "cp-$tree" cp -r "$trees/$tree" "$trees/cp"
        rm -rf "$trees/cp"
        timed "cp-sync-$tree" sh -c "cp -r '$trees/$tree' '$trees/cp' && sync"
    done
    rm -rf "$trees/min"
    timed minify-html minify -r -o "$trees/min" "$trees/html"
    for jobs in 1 0; do
        for mode in no-sync durable; do
            flag=""; [ "$mode" = no-sync ] && flag=--no-sync
            fresh
            timed "in-place-$mode-j$jobs" "$cli" -q -r $flag -j"$jobs" "$trees/in-place"
            rm -rf "$trees/out"
            timed "output-$mode-j$jobs" "$cli" -q -r $flag -j"$jobs" -o "$trees/out" "$trees/full"
        done
    done
done
fresh
sync
rss=$(/usr/bin/time -f %M "$cli" -q -r "$trees/in-place" 2>&1 >/dev/null | tail -1)
for figure in "$work"/best.*; do
    echo "$(basename "$figure" | sed 's/^best\.//'): $(cat "$figure") s"
done
ratio() { echo "scale=2; $(cat "$work/best.$1") / $(cat "$work/best.$2")" | bc; }
echo "in place --no-sync / cp -r:           $(ratio in-place-no-sync-j1 cp-html) (-j1), $(ratio in-place-no-sync-j0 cp-html) (default)"
echo "in place durable / cp -r && sync:     $(ratio in-place-durable-j1 cp-sync-html) (-j1), $(ratio in-place-durable-j0 cp-sync-html) (default)"
echo "minify -r -o / in place (no sync):    $(ratio minify-html in-place-no-sync-j0)"
echo "peak RSS of a durable batch in place: $rss KB"
