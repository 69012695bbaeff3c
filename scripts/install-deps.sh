#!/bin/sh
# Installs what building, running and testing Tersanova needs, from Debian's packages.
# When another package operation holds the dpkg lock (an unattended upgrade, another apt), apt
# waits up to TERSANOVA_APT_LOCK_WAIT seconds (default 600) for it instead of failing at once.
set -eu
here=$(dirname "$0")
wait=${TERSANOVA_APT_LOCK_WAIT:-600}
"$here/as-root.sh" apt-get -o DPkg::Lock::Timeout="$wait" update
# shellcheck disable=SC2046
"$here/as-root.sh" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout="$wait" install -y --no-install-recommends \
    $(grep -v '^#' "$here/packages.txt")
