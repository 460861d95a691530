#!/usr/bin/env bash
# Renders every layout under assets/resources in French and English at 1080x1920 and 720x1600
# into one folder, to look at them together (and to compare a change against an earlier run).
#   tools/render-layouts.sh OUT_DIR [BUILD_DIR] [PATH_FILTER]
# Pictures are named <layout path with "_" for "/">-<language>-<size>.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:?usage: tools/render-layouts.sh OUT_DIR [BUILD_DIR] [PATH_FILTER]}"
build="${2:-$root/build}"
filter="${3:-}"
quiz="$build/client/app/quiz"
[[ -x "$quiz" ]] || { echo "no $quiz: build first" >&2; exit 1; }
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
# A layout is a JSON object without a "kind", or with "kind": "layout".
mapfile -t layouts < <(cd "$root/assets/resources" && find . -name '*.json' | sort | while read -r f; do
    kind="$(jq -r 'if type == "object" then (.kind // "layout") else "none" end' "$f" 2>/dev/null || echo none)"
    [[ "$kind" == layout ]] && echo "${f#./}" | sed 's/\.json$//'
done)
failed=0
for layout in "${layouts[@]}"; do
    [[ -n "$filter" && "$layout" != *"$filter"* ]] && continue
    for lang in fr en; do
        for size in 1080x1920 720x1600; do
            png="$out/${layout//\//_}-$lang-$size.png"
            if ! SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$quiz" --data-dir "$data/$lang" --language "$lang" \
                   --render-layout "$layout" --out "$png" --size "$size" >"$data/log" 2>&1; then
                echo "FAILED $layout $lang $size:" >&2; tail -5 "$data/log" >&2; failed=1
            fi
        done
    done
    echo "$layout"
done
exit "$failed"
