#!/usr/bin/env bash
# Installs what the build, the program and the tests need; safe to run again.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
missing=()
while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    # nodejs/npm may come from another source than Debian; a working command is enough
    if [[ "$pkg" == nodejs ]] && command -v node >/dev/null; then continue; fi
    if [[ "$pkg" == npm ]] && command -v npm >/dev/null; then continue; fi
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done < "$here/packages.txt"
if ((${#missing[@]})); then
    SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
if [[ -f "$here/../tests/e2e/web/package.json" ]]; then
    # again when the lockfile changed since the last install
    (cd "$here/../tests/e2e/web" &&
        { [[ node_modules/.package-lock.json -nt package-lock.json ]] || npm ci --no-audit --no-fund --silent; })
fi
