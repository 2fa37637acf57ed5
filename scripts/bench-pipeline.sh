#!/usr/bin/env bash
# Times whole gamutforge jobs on the FOGRA39L press chart with an optimised
# build and prints wall time and peak memory of each:
#   stage 123 with the default parameters, stage 123 keeping every black
#   level of the chart, stage 123 fitting every patch, stage 123 with
#   B2A_RESOLUTION=65, and stages 1, 2 and 3 as separate runs.
# Usage: scripts/bench-pipeline.sh [gamutforge binary]
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-}"
if [[ -z "$binary" ]]; then
  bash scripts/setup.sh
  cmake --preset release >/dev/null
  cmake --build --preset release --target gamutforge >/dev/null
  binary=build/release/gamutforge/gamutforge
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

job() {  # job STAGE NAME [extra line]
  cat > "$work/$2.job" <<JOB
STAGE=$1
INPUT_PATH=/usr/share/color/icc/
INPUT_NAME=FOGRA39L.ti3
OUTPUT_PATH=$work/
OUTPUT_NAME=$2.icc
TMP_PATH=$work/
ICC_PATH=$work/
${3:-}
JOB
  echo "$work/$2.job"
}

measure() {  # measure LABEL JOBFILE
  local label=$1 jobfile=$2 stats result
  stats=$(mktemp)
  result=$(/usr/bin/time -f '%e %M' -o "$stats" "$binary" "$jobfile" | tail -n 1) || true
  read -r seconds kilobytes < "$stats"
  rm -f "$stats"
  printf '%-32s %7.2f s  %7.1f MiB  %s\n' "$label" "$seconds" "$(echo "$kilobytes / 1024" | bc -l)" "$result"
}

# Both resolutions: with VERSION=400 a missing one gives 5-node tables.
printf 'VERSION=400\nA2B_RESOLUTION=17\nB2A_RESOLUTION=65\n' > "$work/b2a65.txt"
printf 'VERSION=400\nA2B_RESOLUTION=17\nB2A_RESOLUTION=33\nKEEP_K_LEVELS=1\n' > "$work/keep.txt"
printf 'VERSION=400\nA2B_RESOLUTION=17\nB2A_RESOLUTION=33\nFIT_ALL_PATCHES=1\n' > "$work/fit.txt"
measure "stage 123, defaults" "$(job 123 s123)"
measure "stage 123, KEEP_K_LEVELS=1" "$(job 123 s123keep "PROFILE_PARAM=$work/keep.txt")"
measure "stage 123, FIT_ALL_PATCHES=1" "$(job 123 s123fit "PROFILE_PARAM=$work/fit.txt")"
measure "stage 123, B2A_RESOLUTION=65" "$(job 123 s123b65 "PROFILE_PARAM=$work/b2a65.txt")"
measure "stage 1" "$(job 1 separate)"
measure "stage 2" "$(job 2 separate)"
measure "stage 3" "$(job 3 separate)"
