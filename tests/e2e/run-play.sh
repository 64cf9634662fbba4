#!/usr/bin/env bash
# run-play.sh KORVANE SCRIPT FIXTURES: plays SCRIPT in a fresh program directory and checks
# the exit code and the transcript against the script's header lines (see README.md).
set -uo pipefail
korvane=$1 script=$2 fixtures=$3
dir=$(mktemp -d "${TMPDIR:-/tmp}/korvane-e2e.XXXXXX")
trap 'rm -rf "$dir"' EXIT

expected_exit=0
contains=()
absent=()
files=()
setups=()
while IFS= read -r line; do
    case $line in
        "# program-dir-files:"*)
            for f in ${line#*:}; do
                cp -r "$fixtures/$f" "$dir/" || { echo "missing fixture $f"; exit 1; }
            done ;;
        "# setup-play:"*) setups+=("$(dirname "$script")/$(echo "${line#*:}" | tr -d ' ')") ;;
        "# expect-exit:"*) expected_exit=$(echo "${line#*:}" | tr -d ' ') ;;
        "# transcript-contains:"*) contains+=("$(echo "${line#*:}" | sed 's/^ //')") ;;
        "# transcript-lacks:"*) absent+=("$(echo "${line#*:}" | sed 's/^ //')") ;;
        "# file-contains:"*) files+=("$(echo "${line#*:}" | sed 's/^ //')") ;;
    esac
done < "$script"

# The files the script starts from, written by the program's own dialogs.
for setup in "${setups[@]}"; do
    if ! output=$(cd "$dir" && "$korvane" --program-dir "$dir" --play "$setup" 2>&1); then
        printf '%s\n' "$output"
        echo "e2e: the setup script $setup failed"
        exit 1
    fi
done

transcript=$(cd "$dir" && "$korvane" --program-dir "$dir" --play "$script" 2>&1)
status=$?
printf '%s\n' "$transcript"
if [[ $status -ne $expected_exit ]]; then
    echo "e2e: exit code $status, expected $expected_exit"
    exit 1
fi
for text in "${contains[@]}"; do
    if ! grep -qF -- "$text" <<<"$transcript"; then
        echo "e2e: the transcript lacks: $text"
        exit 1
    fi
done
for text in "${absent[@]}"; do
    if grep -qF -- "$text" <<<"$transcript"; then
        echo "e2e: the transcript holds: $text"
        exit 1
    fi
done
# Read while the program directory is still there: the files the run wrote.
for entry in "${files[@]}"; do
    name=${entry%% *} text=${entry#* }
    if ! grep -qaF -- "$text" "$dir/$name" 2>/dev/null; then
        echo "e2e: $name lacks: $text"
        exit 1
    fi
done
exit 0
