#!/bin/sh
# Installs what building, running and testing Tersanova needs, from Debian's packages.
set -eu
here=$(dirname "$0")
"$here/as-root.sh" apt-get update
# shellcheck disable=SC2046
"$here/as-root.sh" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends $(grep -v '^#' "$here/packages.txt")
