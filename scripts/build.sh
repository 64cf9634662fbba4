#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build}; extra CMake arguments in KV_CMAKE_ARGS,
# targets (default: all) as arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${BUILD_DIR:-$root/build}"
# shellcheck disable=SC2086
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${KV_CMAKE_ARGS:-} >/dev/null
if (($#)); then
    cmake --build "$dir" -j"$(nproc)" --target "$@"
else
    cmake --build "$dir" -j"$(nproc)"
fi
