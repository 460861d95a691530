#!/usr/bin/env bash
# Configures and builds into a build directory with Ninja.
#   tools/build.sh BUILD_DIR [extra cmake -D options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"; shift
jobs="${QUIZ_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
# -l keeps a shared machine responsive: no new compile while the load is above the core count.
# The load average counts every core of the machine, so the limit does too (`nproc` alone counts
# only the cores this process may use, under taskset two of fifteen, which held the build to one
# job). CI has its machine to itself and sets no limit.
load=()
[ -z "${CI:-}" ] && load=(-l "$(nproc --all)")
cmake --build "$build" -j "$jobs" -- "${load[@]}"
