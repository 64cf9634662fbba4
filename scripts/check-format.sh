#!/usr/bin/env bash
# Every tracked C++ file is formatted as the repository's .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/.."
fmt="${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}"
[[ -n "$fmt" ]] || { echo "check-format: clang-format is not installed (scripts/setup.sh)"; exit 1; }

mapfile -t files < <(git ls-files -- '*.cpp' '*.cc' '*.h' '*.hpp')
((${#files[@]})) || exit 0
if ! out="$("$fmt" --style=file --dry-run -Werror "${files[@]}" 2>&1)"; then
    printf '%s\n' "$out" | head -n 60
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$out" | sort -u | while read -r f; do
        echo "check-format: $f: not formatted as .clang-format says (fix: $fmt -i $f)"
    done
    exit 1
fi
