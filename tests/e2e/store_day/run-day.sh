#!/usr/bin/env bash
# run-day.sh KORVANE [ROUNDS [LEDGER_CHECK]]: a store's day on the real program, headless. Two workstations,
# each a program directory of its own, share one data directory: the opening on the first, the
# counter on both at once (ROUNDS times, 5 by default, each round with another start offset),
# then closing and month end on the first, and a restore into a fresh directory. LEDGER_CHECK,
# when given, checks the data files against day-table.txt after the counter, the closing, the
# month end and the restore.
# Scripts carry @DATA@, @FRESH@, @ROUND@ and password placeholders the driver fills in per run.
set -uo pipefail
korvane=$(realpath "$1") rounds=${2:-5} ledger=${3:+$(realpath "$3")}
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d "${TMPDIR:-/tmp}/korvane-day.XXXXXX")
trap 'rm -rf "$root"' EXIT
data=$root/data fresh=$root/fresh ws1=$root/ws1 ws2=$root/ws2
mkdir -p "$data" "$ws1" "$ws2"

# The owner's password after each change at the counter; the last letter must be alphabetic.
ownerpw=Open1a

# play WORKSTATION SCRIPT NAME [OLDPW NEWPW]: plays SCRIPT with its placeholders filled in.
play() {
    local ws=$1 script=$2 name=$3 old=${4:-} new=${5:-}
    sed -e "s|@DATA@|$data|g" -e "s|@ROUND@|${round:-0}|g" -e "s|@FRESH@|$fresh|g" \
        -e "s|@SOSALES_DAY@|${sosales_day:-}|g" -e "s|@SOSALES_MONTH@|${sosales_month:-}|g" \
        -e "s|@OWNERPW@|$old|g" \
        -e "s|@NEWPW@|$new|g" "$here/$script" >"$root/$name.play"
    # A busy day moves every figure the scripts check; their flow stays checked.
    if ((${KV_DAY_BUSY:-0} > 0)); then sed -i '/^expect text /d' "$root/$name.play"; fi
    (cd "$ws" && "$korvane" --program-dir "$ws" --play "$root/$name.play") >"$root/$name.log" 2>&1
}

# fail NAME: the run's tail and the reason, then the day ends.
fail() {
    echo "store-day: $1 failed; the end of its transcript:"
    tail -n 40 "$root/$1.log"
    # The other workstation of a pair may still be playing.
    local job
    for job in $(jobs -p); do kill "$job" 2>/dev/null; done
    wait
    exit 1
}

# summary DIRECTORY: what the store holds (quantities, open documents, balances), when the ledger
# check is built.
summary() {
    [[ -n $ledger ]] || return 0
    "$ledger" --summary "$1"
}

# same_store STEP BEFORE AFTER: STEP moved no quantity, open document or balance. A code that
# holds nothing may be purged as dead data.
same_store() {
    local before after
    before=$(echo "$2" | grep -v ' 0\.00 0\.00 0\.00$')
    after=$(echo "$3" | grep -v ' 0\.00 0\.00 0\.00$')
    if [[ $before != "$after" ]]; then
        echo "store-day: $1 changed what the store holds:"
        diff <(echo "$before") <(echo "$after")
        exit 1
    fi
}

# ledger STEP DIRECTORY: the ledger check of the data files after STEP.
ledger() {
    [[ -n $ledger ]] || return 0
    # The table holds the day of five rounds.
    local table=()
    ((rounds == 5 && ${KV_DAY_BUSY:-0} == 0)) && table=("$here/day-table.txt")
    if ! "$ledger" "$2" "${table[@]}"; then
        echo "store-day: the ledger check failed after $1"
        exit 1
    fi
}

# data_sums: a checksum of every data and index file of the shared directory.
data_sums() {
    (cd "$data" && find . -maxdepth 1 -type f \( -name '*.DAT' -o -name '*.IDX' \) -print0 |
        sort -z | xargs -0 md5sum)
}

# unchanged NAME BEFORE: the batch NAME left every data and index file as it found it.
unchanged() {
    local after
    after=$(data_sums)
    if [[ $after != "$2" ]]; then
        echo "store-day: $1 changed data files:"
        diff <(echo "$2") <(echo "$after")
        exit 1
    fi
}

# wait_archiver: Backup and Restore start zip or unzip without waiting for it.
wait_archiver() {
    command -v pgrep >/dev/null || { echo "store-day: pgrep is needed to wait for the archiver"; exit 1; }
    local tries=0
    while pgrep -f -- "$root/" >/dev/null 2>&1; do
        ((++tries > 300)) && { echo "store-day: the archiver did not end"; exit 1; }
        sleep 0.1
    done
}

play "$ws1" first-run.play ws1-first || fail ws1-first
play "$ws2" first-run.play ws2-first || fail ws2-first
play "$ws1" opening-setup.play opening-setup || fail opening-setup
play "$ws1" opening.play opening "" "$ownerpw" || fail opening
wait_archiver
[[ -f $ws1/backup/A/KORVNDAT.ZIP ]] || { echo "store-day: the opening left no backup"; exit 1; }

# The counter opens with both workstations receiving a purchase order at the same time.
play "$ws1" counter-open-owner.play counter-open-owner "$ownerpw" &
owner=$!
play "$ws2" counter-open-clerk.play counter-open-clerk &
clerk=$!
wait $owner || fail counter-open-owner
wait $clerk || fail counter-open-clerk

# A counter script plays in a few tenths of a second: the offsets stay well inside that, so the
# two workstations overlap and interleave differently each round.
offsets=(0 0.03 0.07 0.12 0.18)
for ((round = 1; round <= rounds; ++round)); do
    offset=${offsets[(round - 1) % ${#offsets[@]}]}
    # Odd rounds start the owner first, even rounds the clerk.
    if ((round % 2)); then
        play "$ws1" counter-owner.play "owner-$round" "$ownerpw" &
        owner=$!
        sleep "$offset"
        play "$ws2" counter-clerk.play "clerk-$round" &
        clerk=$!
    else
        play "$ws2" counter-clerk.play "clerk-$round" &
        clerk=$!
        sleep "$offset"
        play "$ws1" counter-owner.play "owner-$round" "$ownerpw" &
        owner=$!
    fi
    wait $owner || fail "owner-$round"
    wait $clerk || fail "clerk-$round"
    next=Round${round}b
    play "$ws2" counter-handover.play "handover-$round" "$ownerpw" "$next" ||
        fail "handover-$round"
    ownerpw=$next
done

# A busy day (KV_DAY_BUSY=N): both workstations at once sell N more invoices each.
busy=${KV_DAY_BUSY:-0}
if ((busy > 0)); then
    busy_script() {
        local part
        for part in login sale exit; do
            local lines
            lines=$(sed -n "/^#$part\$/,/^#/p" "$here/counter-busy.play" | grep -v '^#')
            if [[ $part == sale ]]; then
                for ((n = 0; n < busy; ++n)); do echo "$lines"; done
            else
                echo "$lines"
            fi
        done
    }
    busy_script >"$root/busy.play"
    (cd "$ws1" && "$korvane" --program-dir "$ws1" --play "$root/busy.play") >"$root/busy-1.log" 2>&1 &
    first=$!
    (cd "$ws2" && "$korvane" --program-dir "$ws2" --play "$root/busy.play") >"$root/busy-2.log" 2>&1 &
    second=$!
    wait $first || fail busy-1
    wait $second || fail busy-2
fi

ledger counter "$data"

# The closing's SO sales summaries show what the ledger check works out from the files.
if [[ -n $ledger ]]; then
    sosales_day=$("$ledger" --so-sales "$data" day)
    sosales_month=$("$ledger" --so-sales "$data" month)
fi
play "$ws1" closing.play closing "$ownerpw" || fail closing
# The Verify Indexes items change only the placeholders they drop and the keys they give back
# to voided documents and removed lines, and no data file.
if [[ -n $ledger ]]; then
    "$ledger" --entries "$data" >"$root/entries-before"
    dat_before=$(data_sums | grep '\.DAT$')
fi
play "$ws1" closing-verify.play closing-verify "$ownerpw" || fail closing-verify
if [[ -n $ledger ]]; then
    "$ledger" --verified "$root/entries-before" "$data" || { echo "store-day: the closing verification"; exit 1; }
    [[ $(data_sums | grep '\.DAT$') == "$dat_before" ]] ||
        { echo "store-day: the closing verification changed a data file"; exit 1; }
fi
before=$(data_sums)
play "$ws1" closing-batch.play closing-batch "$ownerpw" || fail closing-batch
wait_archiver
unchanged closing-batch "$before"
ledger closing "$data"
closed=$(summary "$data")
play "$ws1" month-end.play month-end "$ownerpw" || fail month-end
before=$(data_sums)
play "$ws1" month-end-batch.play month-end-batch "$ownerpw" || fail month-end-batch
unchanged month-end-batch "$before"
ledger "the month end" "$data"
same_store "the month end" "$closed" "$(summary "$data")"
play "$ws1" stock-check.play month-end-check "$ownerpw" || fail month-end-check
play "$ws1" restore.play restore "$ownerpw" || fail restore
wait_archiver
play "$ws1" stock-check.play restored-check "$ownerpw" || fail restored-check
ledger "the restore" "$fresh"
same_store "the restore" "$closed" "$(summary "$fresh")"
# The invoices written: INVOICE.DAT's records after its header record.
invoices=$(($(stat -c %s "$data/INVOICE.DAT") / 645 - 1))
echo "store-day: the day passed ($rounds counter rounds, $invoices invoices)"
