#!/bin/sh
# Times tersanova-cli storing the HTML pages of python3.11-doc in place, side by side with cp -r
# of the same tree and with Debian's minify over it, best of ROUNDS, in one run:
#   --no-sync in place        against  cp -r
#   the durable default       against  cp -r && sync
#   the default -q -r         against  minify -r -o (both writing without waiting for the disk)
# each with the default workers and with -j1, and the peak resident memory of a durable batch. With a second argument "loop", the tree lies on
# a fresh 1 GiB ext4 image mounted by loop (needs root) instead of the work folder's disk.
# Usage: bench/store_timing.sh CLI [disk|loop] [ROUNDS] [WORK_FOLDER]
set -eu
cli=$(realpath "$1")
where=${2:-disk}
rounds=${3:-5}
work=${4:-/tmp}/tersanova-store-timing
source_tree=/usr/share/doc/python3.11/html
[ -d "$source_tree" ] || { echo "python3.11-doc is not installed" >&2; exit 1; }

now() { date +%s.%N; }
rm -rf "$work"
mkdir -p "$work"
if [ "$where" = loop ]; then
    truncate -s 1G "$work/ext4.img"
    mkfs.ext4 -q -F "$work/ext4.img"
    mkdir "$work/mnt"
    mount -o loop "$work/ext4.img" "$work/mnt"
    trap 'umount "$work/mnt"; rm -rf "$work"' EXIT
    tree=$work/mnt
else
    trap 'rm -rf "$work"' EXIT
    tree=$work
fi
mkdir -p "$tree/html"
(cd "$source_tree" && find . -name '*.html' -print0 | xargs -0 cp --parents -t "$tree/html")
echo "tree on $where: $(find "$tree/html" -type f | wc -l) files, $(du -sb "$tree/html" | cut -f1) bytes"

best() {
    old=$(cat "$work/best.$1" 2>/dev/null || echo 999999)
    if [ "$(echo "$2 < $old" | bc)" = 1 ]; then echo "$2" > "$work/best.$1"; fi
}
timed() {
    name=$1; shift
    sync
    start=$(now); "$@"; end=$(now)
    best "$name" "$(echo "$end - $start" | bc)"
}
fresh() { rm -rf "$tree/copy"; cp -r "$tree/html" "$tree/copy"; sync; }
for round in $(seq "$rounds"); do
    rm -rf "$tree/cp"
    timed cp cp -r "$tree/html" "$tree/cp"
    rm -rf "$tree/cp"
    timed cp-sync sh -c "cp -r '$tree/html' '$tree/cp' && sync"
    fresh; timed no-sync "$cli" -q -r --no-sync "$tree/copy"
    fresh; timed durable "$cli" -q -r "$tree/copy"
    fresh; timed no-sync-j1 "$cli" -q -r --no-sync -j1 "$tree/copy"
    fresh; timed durable-j1 "$cli" -q -r -j1 "$tree/copy"
    rm -rf "$tree/min"
    timed minify minify -r -o "$tree/min" "$tree/html"
done
fresh
rss=$(/usr/bin/time -f %M "$cli" -q -r "$tree/copy" 2>&1 >/dev/null | tail -1)
for name in cp no-sync no-sync-j1 cp-sync durable durable-j1 minify; do
    printf '%-10s %s s\n' "$name" "$(cat "$work/best.$name")"
done
echo "no-sync / cp:        $(echo "scale=2; $(cat "$work/best.no-sync") / $(cat "$work/best.cp")" | bc)"
echo "durable / cp && sync: $(echo "scale=2; $(cat "$work/best.durable") / $(cat "$work/best.cp-sync")" | bc)"
echo "minify / no-sync:    $(echo "scale=1; $(cat "$work/best.minify") / $(cat "$work/best.no-sync")" | bc)"
echo "peak RSS of a durable batch: $rss KB"
