#!/bin/sh
# Fails when a C++ file of the tree differs from what clang-format makes of it with the
# repository's .clang-format, and names each such file. Skips (77),
# saying why, without clang-format or with another major version than the tree is formatted with:
# versions format some lines differently.
# Usage: check_format.sh SOURCE_DIR CLANG_FORMAT
set -u
tree=$1
clang_format=$2
wanted_major=14

if ! command -v "$clang_format" >/dev/null 2>&1; then
    echo "skipped: clang-format is not installed (package clang-format)"
    exit 77
fi
major=$("$clang_format" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$major" != "$wanted_major" ]; then
    echo "skipped: the tree is formatted with clang-format $wanted_major, this is ${major:-unknown}"
    exit 77
fi

cd "$tree" || exit 1
failures=0
checked=0
for file in $(find system engine files batch cli ui app resources bench fuzz tests \
                  \( -name '*.cpp' -o -name '*.h' \) -type f | sort); do
    checked=$((checked + 1))
    if ! "$clang_format" --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "FAIL: $file differs from clang-format's output (clang-format -i $file)"
        failures=$((failures + 1))
    fi
done
if [ "$checked" -eq 0 ]; then
    echo "FAIL: no C++ file found below $tree"
    exit 1
fi
[ "$failures" -eq 0 ] || exit 1
echo "$checked C++ files are as clang-format $major makes them"
