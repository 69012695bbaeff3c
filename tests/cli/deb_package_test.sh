#!/bin/sh
# Builds the Debian package from the build folder, installs it, runs the installed tersanova-cli on
# a file, checks what the package holds, and removes it again. Needs root; skips (77) otherwise,
# and when a tersanova package is already installed on this machine.
# Usage: deb_package_test.sh BUILD_FOLDER CPACK WITH_WINDOW_PROGRAM(0|1)
set -eu
build=$1
cpack=$2
with_window=$3

if [ "$(id -u)" != 0 ]; then
    echo "skipped: installing a package needs root"
    exit 77
fi
for tool in dpkg dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is missing"
        exit 77
    fi
done
if dpkg-query -W -f '${Status}' tersanova 2>/dev/null | grep -q installed; then
    echo "skipped: a tersanova package is already installed here; leaving it alone"
    exit 77
fi

work=$(mktemp -d)
installed=0
cleanup() {
    if [ "$installed" = 1 ]; then
        dpkg -r tersanova >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# dpkg waits for nobody: retry while another package operation holds its lock.
dpkg_retrying() {
    tries=0
    while ! dpkg "$@" >"$work/dpkg.log" 2>&1; do
        tries=$((tries + 1))
        if ! grep -q 'lock' "$work/dpkg.log" || [ "$tries" -ge 60 ]; then
            cat "$work/dpkg.log"
            return 1
        fi
        sleep 2
    done
    cat "$work/dpkg.log"
}

"$cpack" -G DEB -B "$work/packages" --config "$build/CPackConfig.cmake"
deb=$(ls "$work"/packages/tersanova_*.deb)
dpkg-deb -I "$deb"
dpkg-deb -c "$deb" | tee "$work/contents"

# Dependencies were found from the binaries.
dpkg-deb -f "$deb" Depends | grep -q 'libc6'
grep -q ' \./usr/bin/tersanova-cli$' "$work/contents"
grep -q ' \./usr/share/man/man1/tersanova-cli\.1' "$work/contents"
if [ "$with_window" = 1 ]; then
    grep -q ' \./usr/bin/tersanova$' "$work/contents"
    grep -q ' \./usr/share/applications/tersanova\.desktop$' "$work/contents"
    grep -q ' \./usr/share/metainfo/example\.velmora\.Tersanova\.metainfo\.xml$' "$work/contents"
    dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6'
fi

installed=1
dpkg_retrying -i "$deb"

printf '<p>\n  Hello   world\n</p>\n<!-- note -->\n' >"$work/page.html"
report=$(LC_ALL=C.UTF-8 /usr/bin/tersanova-cli --format=tsv "$work/page.html")
expected=$(printf 'page.html\t%s\t0.04 KB\t0.02 KB\t0.02 KB\t54 %%' "$work/page.html")
if [ "$report" != "$expected" ]; then
    echo "unexpected report: $report"
    echo "expected:          $expected"
    exit 1
fi
if [ "$(cat "$work/page.html")" != "<p> Hello world</p>" ]; then
    echo "unexpected file content: $(cat "$work/page.html")"
    exit 1
fi
/usr/bin/tersanova-cli --version | head -n 1 | grep -q '^Tersanova '
# (The manual page is checked in the package's contents above: minimal systems may be set to leave
# manual pages out when packages are installed.)

dpkg_retrying -r tersanova
installed=0
if [ -e /usr/bin/tersanova-cli ]; then
    echo "tersanova-cli is still there after the package was removed"
    exit 1
fi
echo "package built, installed, used and removed"
