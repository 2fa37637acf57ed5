#!/usr/bin/env bash
# Builds the libFuzzer harnesses in fuzz/ with clang (build/fuzz) and runs each
# for SECONDS on a scratch copy of its seed corpus in fuzz/corpus/<name>/.
#   scripts/fuzz.sh SECONDS [NAME...]     (NAME: line_store, job_file, ...)
# Exits non-zero when a harness finds anything (crash, leak, time-out, memory
# limit); the input that did it is kept in build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -lt 1 || ! "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [NAME...]" >&2
  exit 2
fi
seconds=$1
shift

build=build/fuzz
# Tests stay configured (some folders expect them) but only the harnesses are built.
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DINKHARBOR_FUZZ=ON -DINKHARBOR_BENCHMARKS=OFF >/dev/null

if [[ $# -gt 0 ]]; then
  names=("$@")
else
  names=()
  for f in fuzz/*_fuzzer.cpp; do
    n=$(basename "$f" .cpp)
    names+=("${n%_fuzzer}")
  done
fi
targets=()
for n in "${names[@]}"; do targets+=("${n}_fuzzer"); done
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-2}" --target "${targets[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/findings" "$build/logs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# One harness: runs it, prints its summary line and notes a finding in $scratch/failed.
run_harness() {
  local n=$1 corpus="$scratch/$1" log="$build/logs/$1.log" status=0
  mkdir -p "$corpus"
  if [[ -d "fuzz/corpus/$n" ]]; then
    cp -r "fuzz/corpus/$n/." "$corpus/"
  fi
  "$build/fuzz/${n}_fuzzer" "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$n-" >"$log" 2>&1 || status=$?
  local runs cover
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  cover=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n1 || true)
  echo "fuzz $n: ${runs:-?} executions, ${cover:-no coverage line}, exit status $status"
  if [[ $status -ne 0 ]]; then
    echo "$n" >>"$scratch/failed"
    grep -A30 -m1 'ERROR: \|runtime error\|SUMMARY' "$log" >&2 || tail -n 40 "$log" >&2
  fi
}

# As many harnesses at a time as there are cores: each is single-threaded.
jobs=${FUZZ_JOBS:-$(nproc)}
for n in "${names[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do
    wait -n || true
  done
  run_harness "$n" &
done
wait

if [[ -s "$scratch/failed" ]]; then
  echo "fuzz: findings in $(sort "$scratch/failed" | tr '\n' ' ')(inputs in $build/findings," \
    "logs in $build/logs)" >&2
  exit 1
fi
