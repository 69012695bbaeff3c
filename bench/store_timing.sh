#!/bin/sh
# The store's cost side by side: two builds of tersanova-cli (before and after a change) storing
# the HTML files of python3.11-doc in place, with --no-sync and durably, against `cp -r` and
# `cp -r && sync` of the same tree, rounds alternated so that both see the same machine; medians.
# With "loop", the trees lie on a fresh ext4 image mounted by loop (needs root); "loop-discard" mounts
# it with online discard.
# Usage: bench/store_timing.sh BEFORE_CLI AFTER_CLI [ROUNDS] [disk|loop|loop-discard] [WORK_FOLDER]
set -eu
before=$(realpath "$1")
after=$(realpath "$2")
rounds=${3:-9}
where=${4:-disk}
work=${5:-/tmp}/tersanova-store-timing
. "$(dirname "$0")/tree_setup.sh"

# timed NAME COMMAND...: runs the command after a sync on a fresh copy and notes its time
timed() {
    name=$1; shift
    rm -rf "$trees/t" "$trees/c"
    cp -r "$trees/html" "$trees/t"
    sync
    start=$(date +%s.%N); "$@"; end=$(date +%s.%N)
    echo "$end - $start" | bc >> "$work/times.$name"
}
for round in $(seq "$rounds"); do
    timed cp cp -r "$trees/t" "$trees/c"
    timed cp-sync sh -c "cp -r '$trees/t' '$trees/c' && sync"
    for build in before after; do
        cli=$before; [ "$build" = after ] && cli=$after
        timed "$build-no-sync" "$cli" -q -r --no-sync "$trees/t"
        timed "$build-durable" "$cli" -q -r "$trees/t"
    done
done
median() { sort -n "$work/times.$1" | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { echo "scale=2; $(median "$1") / $(median "$2")" | bc; }
echo "on $where, $rounds rounds, $(find "$trees/html" -type f | wc -l) pages, medians:"
for name in cp cp-sync before-no-sync after-no-sync before-durable after-durable; do
    echo "  $name: $(median "$name") s"
done
echo "  --no-sync / cp -r:  before $(ratio before-no-sync cp), after $(ratio after-no-sync cp)"
echo "  durable / cp -r && sync:  before $(ratio before-durable cp-sync), after $(ratio after-durable cp-sync)"
