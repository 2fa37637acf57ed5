#!/usr/bin/env bash
# Times profilereport on the FOGRA39L press chart with an optimised build,
# next to the gamutforge run that makes the profile, and prints wall time, CPU
# time (user + system; on a busy machine the steadier figure) and peak memory
# of each:
#   gamutforge stage 123 (defaults), once;
#   profilereport with --measurements, and with --measurements, Debian's
#   default_cmyk.icc as --reference and --json, each the best of five runs.
# The report with chart and reference is meant to take less than half the
# time of the stage-123 job that makes the profile.
# Usage: scripts/bench-report.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target gamutforge profilereport >/dev/null
gamutforge=build/release/gamutforge/gamutforge
report=build/release/profilereport/profilereport
chart=/usr/share/color/icc/FOGRA39L.ti3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/job.txt" <<JOB
STAGE=123
INPUT_PATH=$(dirname "$chart")/
INPUT_NAME=$(basename "$chart")
OUTPUT_PATH=$work/
OUTPUT_NAME=FOGRA39L.icc
TMP_PATH=$work/
ICC_PATH=$work/
JOB

measure() {  # measure LABEL RUNS COMMAND...: the fastest of RUNS runs
  local label=$1 runs=$2 best="" cpu="" stats seconds user system kilobytes peak=0
  shift 2
  stats=$(mktemp)
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%e %U %S %M' -o "$stats" "$@" >/dev/null
    read -r seconds user system kilobytes < "$stats"
    if [[ -z "$best" ]] || (( $(echo "$seconds < $best" | bc -l) )); then
      best=$seconds
      cpu=$(echo "$user + $system" | bc -l)
    fi
    (( kilobytes > peak )) && peak=$kilobytes
  done
  rm -f "$stats"
  printf '%-44s %6.2f s wall  %6.2f s CPU  %6.1f MiB\n' "$label" "$best" "$cpu" \
    "$(echo "$peak / 1024" | bc -l)"
}

measure "gamutforge stage 123 (makes the profile)" 1 "$gamutforge" "$work/job.txt"
measure "profilereport --measurements" 5 \
  "$report" "$work/FOGRA39L.icc" --measurements "$chart" -o "$work/report.html"
measure "profilereport --measurements --reference" 5 \
  "$report" "$work/FOGRA39L.icc" --measurements "$chart" \
  --reference /usr/share/color/icc/ghostscript/default_cmyk.icc --json "$work/report.json" \
  -o "$work/report.html"
