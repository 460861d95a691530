#!/usr/bin/env bash
# Configures and builds into a build directory with Ninja.
#   tools/build.sh BUILD_DIR [extra cmake -D options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"; shift
jobs="${QUIZ_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j "$jobs"
