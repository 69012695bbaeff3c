#!/bin/sh
# Times the per-file pipeline against cp and cat on real pages:
#   1. every HTML file of python3.11-doc, copied into a tree: `cp -r` of the tree, `cp -r`
#      followed by `sync`, then the pipeline compressing a fresh copy of it in place (peak memory
#      from /usr/bin/time); tersanova-cli waits for the disk unless given --no-sync;
#   2. one page of about 200 MB (the same files four times over): `cat` of it to /dev/null,
#      then the pipeline writing its compressed text to /dev/null.
# Usage: bench/batch_timing.sh PIPELINE [WORK_FOLDER] [ROUNDS]
#   PIPELINE     "build/cli/tersanova-cli -q", build/bench/pipeline_run, or any program (with its
#                options, in one argument) taking FILE... and -c FILE
#   WORK_FOLDER  where the copies go (default /tmp); the file system decides much of the figure
set -eu
program=$(realpath "${1%% *}")
options=$(echo "$1" | sed -n 's/^[^ ]* //p')
work=${2:-/tmp}/tersanova-batch-timing
rounds=${3:-5}
source_tree=/usr/share/doc/python3.11/html
[ -d "$source_tree" ] || { echo "python3.11-doc is not installed" >&2; exit 1; }

now() { date +%s.%N; }
rm -rf "$work"
mkdir -p "$work/html"
(cd "$source_tree" && find . -name '*.html' -print0 | xargs -0 cp --parents -t "$work/html")
count=$(find "$work/html" -name '*.html' | wc -l)
bytes=$(du -sb "$work/html" | cut -f1)
largest=$(find "$work/html" -name '*.html' -printf '%s\n' | sort -n | tail -1)
echo "tree: $count files, $bytes bytes, largest $largest bytes"
for round in $(seq "$rounds"); do
    rm -rf "$work/by-cp" "$work/by-cp-sync" "$work/by-pipeline"
    cp -r "$work/html" "$work/by-pipeline"
    sync
    start=$(now); cp -r "$work/html" "$work/by-cp"; end=$(now)
    copy=$(echo "$end - $start" | bc)
    sync
    start=$(now); cp -r "$work/html" "$work/by-cp-sync"; sync; end=$(now)
    copy_sync=$(echo "$end - $start" | bc)
    sync
    start=$(now)
    find "$work/by-pipeline" -name '*.html' -print0 | sort -z |
        xargs -0 /usr/bin/time -f %M -o "$work/peak" "$program" $options 2>/dev/null
    end=$(now)
    run=$(echo "$end - $start" | bc)
    echo "round $round: cp -r $copy s, cp -r + sync $copy_sync s, pipeline $run s, peak $(cat "$work/peak") KB"
done

find "$work/html" -name '*.html' -print0 | sort -z > "$work/list"
for k in 1 2 3 4; do xargs -0 cat < "$work/list"; done > "$work/big.html"
echo "big page: $(stat -c %s "$work/big.html") bytes"
cat "$work/big.html" > /dev/null
for round in $(seq "$rounds"); do
    start=$(now); cat "$work/big.html" > /dev/null; end=$(now)
    copy=$(echo "$end - $start" | bc)
    start=$(now)
    /usr/bin/time -f %M -o "$work/peak" "$program" $options -c "$work/big.html" > /dev/null 2>&1
    end=$(now)
    run=$(echo "$end - $start" | bc)
    echo "round $round: cat $copy s, pipeline -c $run s, peak $(cat "$work/peak") KB"
done
rm -rf "$work"
