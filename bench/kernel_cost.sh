#!/bin/bash
# Counts what the safe markup filter costs on a fixed set of pages, in figures a shared machine's
# load does not move: the instructions of the markup machine alone (callgrind), and the whole
# run's instructions and simulated branch misses (cachegrind). Timings on a VM with busy
# neighbours move by a third; these move only with the code. Branch misses are a model's (a
# table of counters indexed by address and recent history) and shift by about a fifth with the
# code's layout: compare builds by them only together with filter_bench run in turn. The last
# field is a digest of the output, to see that two builds write the same.
# Needs Debian's valgrind.
# Usage: bench/kernel_cost.sh PROGRAM [PAGE...]
#   PROGRAM  build/cli/tersanova-cli or another build of it
#   PAGE     pages to filter with -c (default: 15 library pages of python3.11-doc)
set -eu
program=$(realpath "$1")
shift
if [ $# -eq 0 ]; then
    cd /usr/share/doc/python3.11/html/library
    set -- asyncio-platforms.html bz2.html contextvars.html difflib.html email.utils.html \
        getpass.html imghdr.html logging.handlers.html nntplib.html profile.html select.html \
        struct.html tk.html unittest.html xdrlib.html
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tags=$(cat "$@" | grep -o '<[a-zA-Z/!]' | wc -l)
bytes=$(cat "$@" | wc -c)
machine=$(valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    --toggle-collect='*MarkupMachine*::Run*' "$program" -c "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
valgrind --tool=cachegrind --cache-sim=no --branch-sim=yes \
    --cachegrind-out-file="$work/cachegrind.out" "$program" -c "$@" 2>"$work/cachegrind.txt" \
    >"$work/output"
whole=$(sed -n 's/.*I *refs: *\([0-9,]*\).*/\1/p' "$work/cachegrind.txt" | tr -d ,)
misses=$(sed -n 's/.*Mispredicts: *\([0-9,]*\).*/\1/p' "$work/cachegrind.txt" | tr -d ,)
digest=$(md5sum <"$work/output" | cut -c1-12)
echo "pages $# bytes $bytes tags $tags"
echo "markup machine: $machine instructions, $((machine / tags)) a tag"
echo "whole run: $whole instructions, $misses simulated branch misses" \
    "($((misses * 100 / tags)) a hundred tags)"
echo "output digest: $digest"
