#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (AddressSanitizer + UndefinedBehaviorSanitizer +
# libFuzzer) in build-fuzz/, then fuzzes each for SECONDS from its committed seeds.
#   tools/fuzz.sh [SECONDS] [TARGET...]     default: 5 seconds, every target
# New inputs go to build-fuzz/corpus/<target>/ (the committed seeds are only read); a crash is
# written as build-fuzz/crash-<target>-<hash> and the script fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-5}"
[ $# -gt 0 ] && shift
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DQUIZ_FUZZ=ON -DQUIZ_SANITIZE=ON \
  -DQUIZ_BENCH=OFF >/dev/null
# The load limit as in tools/build.sh: every core of a shared machine, none in CI.
load=()
[ -z "${CI:-}" ] && load=(-l "$(nproc --all)")
cmake --build "$build" --target fuzz -j "${QUIZ_JOBS:-$(nproc)}" -- "${load[@]}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
printf '%-16s %12s %10s\n' target inputs "inputs/s"
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  log="$build/fuzz-$t.log"
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/crash-$t-" "$build/corpus/$t" "$root/fuzz/corpus/$t" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz_$t failed: the input is in $build/crash-$t-*; make it a test (fuzz/README.md)" >&2
    exit 1
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  printf '%-16s %12s %10s\n' "$t" "$runs" "$((runs / seconds))"
done
