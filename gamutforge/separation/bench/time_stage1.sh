#!/usr/bin/env bash
# Times whole STAGE=1 jobs (printer model, black generation, separation file,
# stage-1 profile) on FOGRA39L and on the ghostscript default CMYK profile.
# Usage: time_stage1.sh [gamutforge binary] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
binary="${1:-$root/build/release/gamutforge/gamutforge}"
runs="${2:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for input in /usr/share/color/icc/FOGRA39L.ti3 /usr/share/color/icc/ghostscript/default_cmyk.icc; do
  name="$(basename "$input")"
  cat > "$work/$name.job" <<JOB
STAGE=1
INPUT_PATH=$(dirname "$input")/
INPUT_NAME=$name
OUTPUT_PATH=$work/
OUTPUT_NAME=$name.icc
TMP_PATH=$work/
ICC_PATH=$work/
JOB
  for ((i = 1; i <= runs; i++)); do
    start=$(date +%s.%N)
    result="$("$binary" "$work/$name.job")" || true
    end=$(date +%s.%N)
    printf '%-18s run %d: %6.3f s  %s\n' "$name" "$i" "$(echo "$end - $start" | bc)" "$result"
  done
done
