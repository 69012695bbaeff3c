#!/bin/sh
# Makes the Debian packages tersanova-cli and (when the window program was built) tersanova from a
# build folder, and installs them with apt-get, which brings in what they depend on.
# Usage: install-packages.sh [BUILD_FOLDER]   (default: build)
set -eu
here=$(dirname "$0")
build=${1:-build}
if [ ! -f "$build/CPackConfig.cmake" ]; then
    echo "$0: $build is not a configured build folder (no CPackConfig.cmake)" >&2
    exit 1
fi
packages=$(cd "$build" && pwd)/packages
rm -f "$packages"/*.deb
cpack -G DEB -B "$packages" --config "$build/CPackConfig.cmake"
# apt-get takes a local package file only when its path has a slash.
"$here/as-root.sh" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout="${TERSANOVA_APT_LOCK_WAIT:-600}" install -y "$packages"/*.deb
