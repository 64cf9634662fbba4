# Sourced by the scripts: the build folder and type. KV_SANITIZE=ON builds with AddressSanitizer
# and UndefinedBehaviorSanitizer, as type Check, into build-sanitize; KV_WERROR=ON makes warnings
# errors. BUILD_DIR and BUILD_TYPE, when set, win.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${KV_SANITIZE:-}" in
    ON | on | 1 | TRUE | true | YES | yes)
        KV_SANITIZE=ON
        BUILD_DIR="${BUILD_DIR:-$root/build-sanitize}"
        BUILD_TYPE="${BUILD_TYPE:-Check}"
        ;;
esac
BUILD_DIR="${BUILD_DIR:-$root/build}"
BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
kv_cmake_options=()
if [[ -n "${KV_SANITIZE:-}" ]]; then kv_cmake_options+=("-DKV_SANITIZE=$KV_SANITIZE"); fi
if [[ -n "${KV_WERROR:-}" ]]; then kv_cmake_options+=("-DKV_WERROR=$KV_WERROR"); fi
