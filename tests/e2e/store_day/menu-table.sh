#!/usr/bin/env bash
# menu-table.sh SOURCE_DIR: every command of the main menu is chosen by a `menu` line of the
# store day's scripts. The menu's items are read from the resource script, their ids from the
# areas' ids headers; each id missing from the scripts is named. One awk pass does the joining:
# a process per command was slow on a busy machine.
set -uo pipefail
src=$1
day=$src/tests/e2e/store_day
awk '
    FILENAME ~ /\.rc$/ {
        if (match($0, /^ *MENUITEM *"[^"]*", *CM_[A-Z0-9_]*/)) {
            name = substr($0, RSTART, RLENGTH); sub(/.*, */, "", name)
            names[++count] = name
        }
        next
    }
    FILENAME ~ /Resources\.h$/ {
        if ($1 == "#define" && $3 ~ /^[0-9]+$/ && !($2 in id)) id[$2] = $3
        next
    }
    $1 == "menu" && $2 ~ /^[0-9]+$/ && NF == 2 { chosen[$2] = 1 }
    END {
        if (count != 121) { print "menu-table: the menu has " count " commands, expected 121"; exit 1 }
        for (i = 1; i <= count; ++i) {
            if (!(names[i] in id)) { print "menu-table: no id for " names[i]; exit 1 }
            if (!(id[names[i]] in chosen)) missing = missing " " id[names[i]]
        }
        if (missing != "") {
            n = split(missing, m, " ")
            print "menu-table: " n " commands no script of the day chooses:" missing
            exit 1
        }
        print "menu-table: all 121 commands are chosen"
    }
' "$src/resources/shell.rc" "$src"/*/*Resources.h "$day"/*.play
