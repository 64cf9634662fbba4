#!/usr/bin/env bash
# Each source folder includes only itself and the folders below it:
#   shell -> service -> sales -> inventory -> services -> storage, platform
# (storage and platform at the ground, neither using the other; resources, the compiled-in
# resource scripts, stand on platform). tests/<folder> may include what <folder> may, plus
# tests/<folder> and the tests of the folders below it (their fixtures), tests/support and
# resources. bench/, fuzz/ and tests/e2e/ are not held.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files -- '*.cpp' '*.cc' '*.h' '*.hpp')
((${#files[@]})) || exit 0
grep -nH -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' -- "${files[@]}" | awk '
BEGIN {
    rank["storage"] = 0; rank["platform"] = 0; rank["services"] = 1; rank["resources"] = 1
    rank["inventory"] = 2; rank["sales"] = 3; rank["service"] = 4; rank["shell"] = 5
    below["storage"] = "storage"; below["platform"] = "platform"
    below["resources"] = "resources, platform"
    below["services"] = "services, storage, platform"
    below["inventory"] = "inventory, services, storage, platform"
    below["sales"] = "sales, inventory, services, storage, platform"
    below["service"] = "service, sales, inventory, services, storage, platform"
    below["shell"] = "shell, service, sales, inventory, services, storage, platform, resources"
}
# May code of folder from use folder to? Ground folders only use themselves; resources is
# data for the shell and the tests, never for the subsystems.
function allowed(from, to) {
    if (from == to) return 1
    if (to == "resources") return from == "shell"
    return rank[to] < rank[from] && !(from == "resources" && to != "platform")
}
{
    file = $0; sub(/:.*/, "", file)
    line = $0; sub(/^[^:]*:/, "", line); lineno = line; sub(/:.*/, "", lineno)
    target = line; sub(/^[^<"]*[<"]/, "", target); sub(/[>"].*$/, "", target)
    n = split(file, fp, "/")
    if (n < 2) next
    if (fp[1] == "tests") {
        if (n < 3 || !(fp[2] in rank)) next
        from = fp[2]; owner = "tests/" from
    } else {
        if (!(fp[1] in rank)) next
        from = fp[1]; owner = from
    }
    # A path with ../ is resolved against the including file.
    if (target ~ /^\.\.\//) {
        dir = file; sub(/\/[^\/]*$/, "", dir)
        while (target ~ /^\.\.\//) { sub(/^\.\.\//, "", target); sub(/\/?[^\/]*$/, "", dir) }
        target = (dir == "" ? target : dir "/" target)
    }
    split(target, tp, "/")
    to = tp[1]
    if (to == "tests") {
        # The tests of a folder may use the fixtures of the folders below it, as its code does.
        if (owner ~ /^tests\// && (tp[2] == "support" || ((tp[2] in rank) && allowed(from, tp[2])))) next
        rule = (owner ~ /^tests\//) ? owner " may include only the tests of " below[from] " and tests/support among the tests" \
                                     : owner " is program code and never includes tests/"
    } else {
        if (!(to in rank)) next
        if (allowed(from, to)) next
        if (owner ~ /^tests\// && to == "resources") next
        rule = owner " may include only " below[from] (owner ~ /^tests\// ? ", tests/support and resources" : "")
    }
    printf "%s:%s: forbidden include \"%s\": %s (layering: shell -> service -> sales -> inventory -> services -> storage, platform)\n", file, lineno, target, rule
    bad = 1
}
END { exit bad }
'
