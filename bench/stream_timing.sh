#!/bin/bash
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
        # Wall time, and CPU time (user + system), which other loads on a shared machine disturb
        # less; the peak memory in a separate run.
        TIMEFORMAT='%3R %3U %3S'
        { time cat "$file" > /dev/null; } 2> "$work/copy"
        { time "$program" $options -c "$file" > /dev/null 2>&1; } 2> "$work/run"
        /usr/bin/time -f %M -o "$work/peak" "$program" $options -c "$file" > /dev/null 2>&1
        read -r copy copy_user copy_system < "$work/copy"
        read -r run run_user run_system < "$work/run"
        echo "$text round $round: cat $copy s (CPU $(echo "$copy_user + $copy_system" | bc) s)," \
             "-c $run s (CPU $(echo "$run_user + $run_system" | bc) s), peak $(cat "$work/peak") KB"
    done
done
rm -rf "$work"
