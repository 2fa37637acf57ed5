#!/usr/bin/env bash
# Set up, build under AddressSanitizer + UndefinedBehaviorSanitizer, and run every test.
# Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j"$(nproc)"
# The Debian package: built from release binaries, lintian-clean, installed and run.
bash scripts/package.sh --check
# Every parser and decoder under libFuzzer for 40 seconds each; any finding fails.
bash scripts/fuzz.sh 40
