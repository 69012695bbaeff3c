# Sourced by the tree benchmarks: makes the work folder $work (on the disk, or with where=loop on a
# fresh 1 GiB ext4 image mounted by loop, which needs root; where=loop-discard mounts it with online
# discard, as some SSD systems are), removed again on exit, and copies the
# HTML pages of python3.11-doc into $trees/html. Sets trees and source_tree, and gives best and
# timed, which keep the best time of each named figure in $work/best.NAME.
source_tree=/usr/share/doc/python3.11/html
[ -d "$source_tree" ] || { echo "python3.11-doc is not installed" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
trees=$work
if [ "$where" = loop ] || [ "$where" = loop-discard ]; then
    truncate -s 1G "$work/ext4.img"
    mkfs.ext4 -q -F "$work/ext4.img"
    mkdir "$work/mnt"
    options=loop
    [ "$where" = loop-discard ] && options=loop,discard
    mount -o "$options" "$work/ext4.img" "$work/mnt"
    trap 'umount "$work/mnt"; rm -rf "$work"' EXIT
    trees=$work/mnt
else
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$trees/html"
(cd "$source_tree" && find . -name '*.html' -print0 | xargs -0 cp --parents -t "$trees/html")

now() { date +%s.%N; }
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
