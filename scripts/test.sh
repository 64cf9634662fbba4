#!/usr/bin/env bash
# Sets up, builds and runs every test. KV_SANITIZE=ON: everything built and run under
# AddressSanitizer and UndefinedBehaviorSanitizer; KV_WERROR=ON: warnings are errors.
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
if [[ "${KV_SANITIZE:-}" == ON ]]; then
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fi
# shellcheck disable=SC2086
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" ${CTEST_ARGS:-}
