#!/usr/bin/env bash
# menu-table.sh SOURCE_DIR: every command of the main menu is chosen by a `menu` line of the
# store day's scripts. The menu's items are read from the resource script, their ids from the
# areas' ids headers; each id missing from the scripts is named.
set -uo pipefail
src=$1
day=$src/tests/e2e/store_day
names=$(sed -n 's/^ *MENUITEM *"[^"]*", *\(CM_[A-Z0-9_]*\).*/\1/p' "$src/resources/shell.rc")
count=$(wc -w <<<"$names")
if [[ $count -ne 121 ]]; then
    echo "menu-table: the menu has $count commands, expected 121"
    exit 1
fi
defines=$(cat "$src"/*/*Resources.h)
chosen=$(sed -n 's/^menu \([0-9]*\)$/\1/p' "$day"/*.play | sort -u)
missing=()
for name in $names; do
    id=$(sed -n "s/^#define $name \([0-9]*\)\$/\1/p" <<<"$defines" | head -n 1)
    if [[ -z $id ]]; then
        echo "menu-table: no id for $name"
        exit 1
    fi
    grep -qx "$id" <<<"$chosen" || missing+=("$id")
done
if ((${#missing[@]})); then
    echo "menu-table: ${#missing[@]} commands no script of the day chooses: ${missing[*]}"
    exit 1
fi
echo "menu-table: all 121 commands are chosen"
