#!/bin/sh
# Builds the locales the tests use into one folder (the tests point LOCPATH at it).
set -eu
out=$1
mkdir -p "$out"
build() {  # source charmap name
    # localedef warns (and exits 1) about charmaps that are not ASCII supersets; the locale is
    # still written, which is what the check below looks at.
    localedef -c -i "$1" -f "$2" "$out/$3" >/dev/null 2>&1 || true
    [ -f "$out/$3/LC_CTYPE" ] || { echo "could not build locale $3" >&2; exit 1; }
}
build C UTF-8 C.UTF-8
build pl_PL UTF-8 pl_PL.UTF-8
build de_DE ISO-8859-1 de_DE.ISO-8859-1
build ps_AF UTF-8 ps_AF.UTF-8
build zh_CN GBK zh_CN.GBK
build ja_JP SHIFT_JIS ja_JP.SJIS
touch "$out/stamp"
