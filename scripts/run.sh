#!/usr/bin/env bash
# Sets up, builds and starts the program; arguments go to korvane.
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "$BUILD_DIR/korvane" "$@"
