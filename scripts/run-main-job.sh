#!/usr/bin/env bash
# Set up, build and run the main job: gamutforge stage 123 on a real press
# chart (FOGRA39L, shipped by Debian's icc-profiles-free). The final profile
# lands in out/main-job/, the intermediate files in out/main-job/tmp/; the
# report on the profile (profilereport) beside it: against its chart, with the
# SWOP press profile of Debian's libgs-common as the gamut reference.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target gamutforge profilereport

chart=/usr/share/color/icc/FOGRA39L.ti3
out="$PWD/out/main-job"
mkdir -p "$out/tmp"
cat > "$out/job.txt" <<JOB
STAGE=123
INPUT_PATH=$(dirname "$chart")/
INPUT_NAME=$(basename "$chart")
OUTPUT_PATH=$out/
OUTPUT_NAME=FOGRA39L-printer.icc
TMP_PATH=$out/tmp/
ICC_PATH=$out/
JOB

echo "gamutforge $out/job.txt"
set +e
build/release/gamutforge/gamutforge "$out/job.txt"
status=$?
set -e
echo "exit status: $status"
if [[ -f "$out/FOGRA39L-printer.icc" ]]; then
  echo "profile: $out/FOGRA39L-printer.icc"
fi
[[ "$status" -eq 0 ]] || exit "$status"

reference=/usr/share/color/icc/ghostscript/default_cmyk.icc
echo "profilereport $out/FOGRA39L-printer.icc --measurements $chart --reference $reference" \
  "-o $out/FOGRA39L-report.html"
build/release/profilereport/profilereport "$out/FOGRA39L-printer.icc" \
  --measurements "$chart" --reference "$reference" -o "$out/FOGRA39L-report.html"
