#!/usr/bin/env bash
# Held-out accuracy of gamutforge's measured model, setting by setting, with
# ArgyllCMS colprof beside it where it is installed. Not part of the tests.
#
# Each chart is split into five folds of the patches a lattice model does not
# need (every black level's full C x M x Y lattice, the single-ink ramps and
# paper always stay in); a profile is made without each fold and its A2B1 is
# compared with the left-out patches. Also printed: the profile made from the
# whole chart against the same chart (self-fit), the round trip chart Lab ->
# B2A1 -> A2B1, and the stage-123 time. Where colprof is installed also the
# printed round trip: chart Lab -> B2A1, and the device values judged by
# colprof's A2B1 of the whole chart, a referee made without gamutforge, so a
# profile whose A2B1 flatters its own B2A1 gains nothing by it. CIEDE2000
# relative to paper by XYZ scaling, as mean / 95th percentile / max, through
# lcms2 alone (scripts/bench-accuracy/accuracy_eval.cpp).
#
# Usage: scripts/bench-accuracy.sh [gamutforge binary] [chart.ti3 ...]
#   default charts: /usr/share/color/icc/*.ti3 and the RGB test chart.
#   NO_COLPROF=1 leaves colprof out (it takes about two minutes a chart);
#   SETTINGS="default fit" picks settings among default, keep and fit.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
binary="${1:-}"
shift || true
if [[ -z "$binary" ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target gamutforge >/dev/null
  binary=build/release/gamutforge/gamutforge
fi
binary=$(readlink -f "$binary")
charts=("$@")
if [[ ${#charts[@]} -eq 0 ]]; then
  charts=(/usr/share/color/icc/*.ti3 "$root/gamutforge/job/tests/data/rgb_chart.ti3")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -Wall -Wextra -Werror "$root/scripts/bench-accuracy/accuracy_eval.cpp" \
  -llcms2 -o "$work/accuracy_eval"
eval_tool="$work/accuracy_eval"
folds=5

printf 'VERSION=400\nA2B_RESOLUTION=17\nB2A_RESOLUTION=33\n' > "$work/default.txt"
printf 'VERSION=400\nA2B_RESOLUTION=17\nB2A_RESOLUTION=33\nKEEP_K_LEVELS=1\n' > "$work/keep.txt"
printf 'VERSION=400\nA2B_RESOLUTION=17\nB2A_RESOLUTION=33\nFIT_ALL_PATCHES=1\n' > "$work/fit.txt"
read -r -a settings <<< "${SETTINGS:-default keep fit}"
declare -A label=([default]="default" [keep]="KEEP_K_LEVELS=1" [fit]="FIT_ALL_PATCHES=1")

make_profile() {  # make_profile SETTING CHARTDIR CHARTNAME OUT.icc -> prints seconds
  local dir
  dir=$(mktemp -d -p "$work")
  cat > "$dir/job.txt" <<JOB
STAGE=123
INPUT_PATH=$2/
INPUT_NAME=$3
OUTPUT_PATH=$dir/
OUTPUT_NAME=out.icc
TMP_PATH=$dir/
ICC_PATH=$dir/
PROFILE_PARAM=$work/$1.txt
JOB
  /usr/bin/time -f '%e' -o "$dir/time" "$binary" "$dir/job.txt" >/dev/null || true
  if [[ -f "$dir/out.icc" ]]; then
    mv "$dir/out.icc" "$4"
  fi
  cat "$dir/time"
  rm -rf "$dir"
}

colprof_profile() {  # colprof_profile CHART.ti3 OUT.icc RGB?
  local dir
  dir=$(mktemp -d -p "$work")
  cp "$1" "$dir/c.ti3"
  if [[ "$3" == 1 ]]; then
    (cd "$dir" && colprof -qm -O out.icc c >/dev/null 2>&1) || true
  else
    (cd "$dir" && colprof -qm -kr -l300 -O out.icc c >/dev/null 2>&1) || true
  fi
  [[ -f "$dir/out.icc" ]] && mv "$dir/out.icc" "$2"
  rm -rf "$dir"
}

printf '%-10s %-18s %-22s %-22s %-22s %-22s %s\n' chart setting "held-out" "self-fit" "round trip" \
  "printed round trip" "stage 123"
for chart in "${charts[@]}"; do
  name=$(basename "$chart" .ti3)
  rgb=0
  grep -q 'RGB_R' "$chart" && rgb=1
  cdir="$work/$name"
  mkdir -p "$cdir"
  "$eval_tool" split "$chart" "$folds" "$cdir" >/dev/null
  tools=("${settings[@]}")
  referee=""
  if [[ -z "${NO_COLPROF:-}" ]] && command -v colprof >/dev/null; then
    # First, so that its profile of the whole chart referees the others.
    tools=(colprof "${tools[@]}")
    referee="$cdir/colprof.full.icc"
  fi
  for s in "${tools[@]}"; do
    : > "$cdir/$s.held"
    for ((f = 0; f < folds; f++)); do
      [[ -s "$cdir/fold$f.held" ]] || continue
      out="$cdir/$s.fold$f.icc"
      if [[ "$s" == colprof ]]; then
        colprof_profile "$cdir/fold$f.ti3" "$out" "$rgb"
      else
        make_profile "$s" "$cdir" "fold$f.ti3" "$out" >/dev/null
      fi
      [[ -f "$out" ]] && "$eval_tool" a2b "$out" "$chart" "$cdir/fold$f.held" >> "$cdir/$s.held"
    done
    full="$cdir/$s.full.icc"
    seconds="-"
    if [[ "$s" == colprof ]]; then
      colprof_profile "$chart" "$full" "$rgb"
    else
      seconds="$(make_profile "$s" "$(dirname "$chart")" "$(basename "$chart")" "$full") s"
    fi
    heldout=$("$eval_tool" stats < "$cdir/$s.held")
    selffit="-"
    roundtrip="-"
    printed="-"
    if [[ -f "$full" ]]; then
      selffit=$("$eval_tool" a2b "$full" "$chart" | "$eval_tool" stats)
      roundtrip=$("$eval_tool" roundtrip "$full" "$chart" | "$eval_tool" stats)
      if [[ -f "$referee" ]]; then
        printed=$("$eval_tool" roundtrip "$full" "$chart" "$referee" | "$eval_tool" stats)
      fi
    fi
    shown="${label[$s]:-colprof -qm}"
    printf '%-10s %-18s %-22s %-22s %-22s %-22s %s\n' "$name" "$shown" "$heldout" "$selffit" \
      "$roundtrip" "$printed" "$seconds"
  done
done
