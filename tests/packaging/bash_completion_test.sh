#!/bin/bash
# The bash completion of tersanova-cli, driven as bash drives it: each case sets the words of a
# command line and the word under the cursor, runs the completion function and compares what it
# offers. Needs the bash-completion package (its helpers do the splitting and the file names);
# skips (77) without it.
# Usage: bash_completion_test.sh COMPLETION_FILE TERSANOVA_CLI
set -u
completion=$1
cli=$(realpath "$2")

helpers=/usr/share/bash-completion/bash_completion
if [ ! -r "$helpers" ]; then
    echo "skipped: $helpers is missing (package bash-completion)"
    exit 77
fi
# shellcheck disable=SC1090
. "$helpers"
# shellcheck disable=SC1090
. "$completion"
# Outside an interactive completion there is nothing for compopt to set.
compopt() { :; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/site" "$work/site/css"
touch "$work/site/index.html" "$work/site/notes.txt"
cd "$work/site" || exit 1

failures=0
# complete LINE: sets the words and the cursor as bash does for LINE typed up to its end (words
# split at blanks and around "=", a trailing blank starting an empty word) and runs the completion.
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    COMP_WORDS=()
    local word
    for word in $COMP_LINE; do
        while [[ $word == *=* ]]; do
            [ -n "${word%%=*}" ] && COMP_WORDS+=("${word%%=*}")
            COMP_WORDS+=("=")
            word=${word#*=}
        done
        [ -n "$word" ] && COMP_WORDS+=("$word")
    done
    if [[ $COMP_LINE == *" " || $COMP_LINE == *= ]]; then
        COMP_WORDS+=("")
    fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tersanova_cli tersanova-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
}

# offers EXPECTED LINE: the sorted offers for LINE, separated by blanks, are EXPECTED.
offers() {
    complete_line "$2"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
    if [ "$got" != "$1" ]; then
        echo "FAIL: '$2' offered [$got], expected [$1]"
        failures=$((failures + 1))
    fi
}

offers '--format=' 'tersanova-cli --fo'
offers '--dereference --dry-run' 'tersanova-cli --d'
offers 'json table tsv' 'tersanova-cli --format '
offers 'json table tsv' 'tersanova-cli --format='
offers 'table tsv' 'tersanova-cli --format=t'
offers 'json' 'tersanova-cli -q --format j'
offers 'css' 'tersanova-cli -o '
offers 'css' 'tersanova-cli -r --output=c'
offers 'css index.html notes.txt' 'tersanova-cli -r '
offers 'index.html' 'tersanova-cli -n i'
offers '' 'tersanova-cli --exclude '
offers '' 'tersanova-cli --min-saving='
offers '' 'tersanova-cli --version '
offers '0' 'tersanova-cli -j 0'
offers 'css' 'tersanova-cli -c --type=c'
# --type offers the names the program takes, as its message lists them.
input_types=$("$cli" -c --type=? </dev/null 2>&1 | sed -n "s/.*valid arguments are //p" |
    grep -o "'[a-z]*'" | tr -d "'" | sort | tr '\n' ' ' | sed 's/ $//')
if [ -z "$input_types" ]; then
    echo "FAIL: '$cli --type=?' names no valid argument"
    failures=$((failures + 1))
fi
offers "$input_types" 'tersanova-cli --type '
offers '--classic' 'tersanova-cli --cl'

# Every long option that --help names is offered after "--".
complete_line 'tersanova-cli --'
offered=" ${COMPREPLY[*]} "
help_options=$("$cli" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
if [ -z "$help_options" ]; then
    echo "FAIL: '$cli --help' names no long option"
    failures=$((failures + 1))
fi
for option in $help_options; do
    case $offered in
        *" $option "* | *" $option= "*) ;;
        *)
            echo "FAIL: $option (from --help) is not completed"
            failures=$((failures + 1))
            ;;
    esac
done

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "completion offers what was expected"
