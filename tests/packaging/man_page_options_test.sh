#!/bin/sh
# The manual page of tersanova-cli describes every option its --help names, and the environment
# variables the program reads.
# Usage: man_page_options_test.sh MAN_PAGE TERSANOVA_CLI
set -u
page=$1
cli=$2

# The page as text: roff's escaped minus signs made plain.
text=$(sed 's/\\-/-/g' "$page")
failures=0
for option in $("$cli" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    case $text in
        *"$option"*) ;;
        *)
            echo "FAIL: $option (from --help) is not in $page"
            failures=$((failures + 1))
            ;;
    esac
done
for name in TERSANOVA_KERNEL LC_ALL TERM "SEE ALSO"; do
    case $text in
        *"$name"*) ;;
        *)
            echo "FAIL: $page does not mention $name"
            failures=$((failures + 1))
            ;;
    esac
done
[ "$failures" -eq 0 ] || exit 1
echo "the manual page names every option"
