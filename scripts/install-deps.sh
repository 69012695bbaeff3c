#!/bin/sh
# Installs what building, running and testing Tersanova needs, from Debian's packages.
set -eu
here=$(dirname "$0")
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update
# shellcheck disable=SC2046
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $(grep -v '^#' "$here/packages.txt")
