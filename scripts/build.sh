#!/usr/bin/env bash
# Configures and builds (see build-env.sh for the folder and the options); extra CMake arguments
# in KV_CMAKE_ARGS, targets (default: all) as arguments.
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
# shellcheck disable=SC2086
cmake -S "$root" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "${kv_cmake_options[@]}" \
    ${KV_CMAKE_ARGS:-} >/dev/null
if (($#)); then
    cmake --build "$BUILD_DIR" -j"$(nproc)" --target "$@"
else
    cmake --build "$BUILD_DIR" -j"$(nproc)"
fi
