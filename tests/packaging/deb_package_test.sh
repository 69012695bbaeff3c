#!/bin/sh
# Builds the Debian packages from the build folder, checks what they hold and need, installs them,
# runs the installed tersanova-cli on a file, and removes them again. Needs root; skips (77)
# otherwise, and when a tersanova package is already installed on this machine.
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
packages="tersanova-cli"
[ "$with_window" = 1 ] && packages="$packages tersanova"
for package in $packages; do
    if dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q installed; then
        echo "skipped: a $package package is already installed here; leaving it alone"
        exit 77
    fi
done

work=$(mktemp -d)
installed=0
cleanup() {
    if [ "$installed" = 1 ]; then
        # shellcheck disable=SC2086
        dpkg -r $packages >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "$*"
    exit 1
}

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

# holds DEB PATH...: the package DEB holds every PATH (below /).
holds() {
    deb=$1
    shift
    dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/contents"
    for path in "$@"; do
        grep -qx "$path" "$work/contents" || fail "$(basename "$deb") lacks $path"
    done
}

"$cpack" -G DEB -B "$work/packages" --config "$build/CPackConfig.cmake"
cli_deb=$(ls "$work"/packages/tersanova-cli_*.deb)
# Built again from the same tree a moment later, the packages are the same byte for byte.
sleep 1
"$cpack" -G DEB -B "$work/again" --config "$build/CPackConfig.cmake" >/dev/null
for deb in "$work"/packages/*.deb; do
    cmp "$deb" "$work/again/$(basename "$deb")" ||
        fail "$(basename "$deb") differs when built twice"
done
for deb in "$work"/packages/*.deb; do
    dpkg-deb -I "$deb"
    dpkg-deb -c "$deb"
done

# The command: its own files, and dependencies found from the binary that leave Qt out.
holds "$cli_deb" /usr/bin/tersanova-cli /usr/share/man/man1/tersanova-cli.1.gz \
    /usr/share/bash-completion/completions/tersanova-cli \
    /usr/share/doc/tersanova-cli/copyright /usr/share/doc/tersanova-cli/changelog.Debian.gz
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
echo "$cli_depends" | grep -q 'libc6' || fail "tersanova-cli does not depend on libc6: $cli_depends"
echo "$cli_depends" | grep -q 'libstdc++6' || fail "no libstdc++6 in: $cli_depends"
if echo "$cli_depends" | grep -qi 'qt'; then
    fail "tersanova-cli depends on Qt: $cli_depends"
fi
if [ "$with_window" = 1 ]; then
    window_deb=$(ls "$work"/packages/tersanova_*.deb)
    holds "$window_deb" /usr/bin/tersanova /usr/share/man/man1/tersanova.1.gz \
        /usr/share/applications/tersanova.desktop \
        /usr/share/metainfo/example.velmora.Tersanova.metainfo.xml \
        /usr/share/icons/hicolor/scalable/apps/tersanova.svg \
        /usr/share/icons/hicolor/48x48/apps/tersanova.png \
        /usr/share/doc/tersanova/copyright /usr/share/doc/tersanova/changelog.Debian.gz
    if grep -q '/usr/bin/tersanova-cli$' "$work/contents"; then
        fail "the window program's package holds tersanova-cli too"
    fi
    dpkg-deb -f "$window_deb" Depends | grep -q 'libqt6widgets6' ||
        fail "tersanova does not depend on libqt6widgets6"
fi

installed=1
# shellcheck disable=SC2046
dpkg_retrying -i "$work"/packages/*.deb

# The installed command links no window library.
if ldd /usr/bin/tersanova-cli | grep -i 'qt'; then
    fail "the installed tersanova-cli links Qt"
fi
printf '<p>\n  Hello   world\n</p>\n<!-- note -->\n' >"$work/page.html"
report=$(LC_ALL=C.UTF-8 /usr/bin/tersanova-cli --classic --format=tsv "$work/page.html")
expected=$(printf 'page.html\t%s\t0.04 KB\t0.02 KB\t0.02 KB\t54 %%\t' "$work/page.html")
if [ "$report" != "$expected" ]; then
    echo "unexpected report: $report"
    echo "expected:          $expected"
    exit 1
fi
if [ "$(cat "$work/page.html")" != "<p> Hello world</p>" ]; then
    fail "unexpected file content: $(cat "$work/page.html")"
fi
/usr/bin/tersanova-cli --version | head -n 1 | grep -q '^tersanova-cli (Tersanova) ' ||
    fail "no version line"
# (The manual pages are checked in the packages' contents above: minimal systems may be set to
# leave manual pages out when packages are installed.)

# shellcheck disable=SC2086
dpkg_retrying -r $packages
installed=0
for program in tersanova-cli tersanova; do
    if [ -e "/usr/bin/$program" ]; then
        fail "$program is still there after its package was removed"
    fi
done
echo "packages built, installed, used and removed"
