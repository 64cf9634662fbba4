#!/usr/bin/env bash
# Sets up, builds and starts the program; arguments go to korvane.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/korvane" "$@"
