#!/bin/sh
# Times `-c` (the compressed text of a named file to standard output) against `cat` on texts with
# no place free of '<', '-' and ' ': 64 MiB of spaces, and 64 MiB of "a-" pairs, both written to
# /dev/null, with the peak memory from /usr/bin/time. Such texts must stream in time linear in
# their size and in memory that does not grow with it.
# Usage: bench/stream_timing.sh PROGRAM [WORK_FOLDER] [ROUNDS]
#   PROGRAM      "build/cli/tersanova-cli -q" or any program (with its options, in one argument)
#                taking -c FILE
#   WORK_FOLDER  where the texts go (default /tmp)
set -eu
program=$(realpath "${1%% *}")
options=$(echo "$1" | sed -n 's/^[^ ]* //p')
work=${2:-/tmp}/tersanova-stream-timing
rounds=${3:-5}

now() { date +%s.%N; }
rm -rf "$work"
mkdir -p "$work"
python3 -c "
import sys
open(sys.argv[1] + '/spaces.htm', 'wb').write(b' ' * (64 << 20))
open(sys.argv[1] + '/a-pairs.htm', 'wb').write(b'a-' * (32 << 20))
" "$work"
for text in spaces a-pairs; do
    file="$work/$text.htm"
    cat "$file" > /dev/null
    for round in $(seq "$rounds"); do
        start=$(now); cat "$file" > /dev/null; end=$(now)
        copy=$(echo "$end - $start" | bc)
        start=$(now)
        /usr/bin/time -f %M -o "$work/peak" "$program" $options -c "$file" > /dev/null 2>&1
        end=$(now)
        run=$(echo "$end - $start" | bc)
        echo "$text round $round: cat $copy s, -c $run s, peak $(cat "$work/peak") KB"
    done
done
rm -rf "$work"
