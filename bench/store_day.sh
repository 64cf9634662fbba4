#!/usr/bin/env bash
# store_day.sh KORVANE [--invoices N]: the store's whole day, headless, in a fresh directory
# (tests/e2e/store_day/run-day.sh), with a busy counter: after the day's five counter rounds both
# workstations at once sell N more invoices of three lines each (1,000 by default). The ledger
# check runs after the counter, the closing, the month end and the restore when it is built
# beside KORVANE.
# Last line: store-day seconds=S invoices=N (S the wall time, N the invoices written).
set -euo pipefail
korvane=$(realpath "$1")
shift
busy=1000
while (($#)); do
    case $1 in
        --invoices) busy=$2; shift 2 ;;
        *) echo "usage: store_day.sh KORVANE [--invoices N]" >&2; exit 2 ;;
    esac
done
here=$(cd "$(dirname "$0")" && pwd)
ledger=$(dirname "$korvane")/tests/e2e/store_day/ledger_check
[[ -x $ledger ]] || ledger=
start=$(date +%s.%N)
if ! out=$(KV_DAY_BUSY=$busy "$here/../tests/e2e/store_day/run-day.sh" "$korvane" 5 $ledger); then
    echo "$out"
    exit 1
fi
end=$(date +%s.%N)
invoices=$(echo "$out" | sed -n 's/.*counter rounds, \([0-9]*\) invoices).*/\1/p')
printf 'store-day seconds=%.1f invoices=%s\n' "$(echo "$end - $start" | bc)" "$invoices"
