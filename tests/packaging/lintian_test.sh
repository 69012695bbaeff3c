#!/bin/sh
# Builds the Debian packages from the build folder and checks them with lintian: any error or
# warning fails (informational tags are shown, not counted). Needs no root.
# Usage: lintian_test.sh BUILD_FOLDER CPACK LINTIAN
set -eu
build=$1
cpack=$2
lintian=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cpack" -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    exit 1
}
status=0
for deb in "$work"/*.deb; do
    echo "== $(basename "$deb")"
    "$lintian" --fail-on error,warning --display-info --tag-display-limit 0 "$deb" || status=1
done
exit "$status"
