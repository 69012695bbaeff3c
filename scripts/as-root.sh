#!/bin/sh
# Runs a command as root: directly when this is root already (a fresh minimal machine has no
# sudo), through sudo otherwise.
# Usage: as-root.sh COMMAND [ARGUMENT]...
set -eu
if [ "$(id -u)" -eq 0 ]; then
    exec "$@"
fi
if ! command -v sudo >/dev/null 2>&1; then
    echo "$0: '$1' needs root, and sudo is not installed: run this as root" >&2
    exit 1
fi
exec sudo "$@"
