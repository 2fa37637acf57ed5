#!/usr/bin/env bash
# Saves a picture of the tablemend window after a run over sample databases
# (one of them damaged) to docs/tablemend-window.png.
# Usage: tablemend/make-screenshot.sh BUILD/tablemend/tablemend_driven [OUTPUT.png]
# (the test build: the installed program has no driver for its window)
set -euo pipefail
binary=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "${2:-$root/docs/tablemend-window.png}")
mkdir -p "$(dirname "$output")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$binary" "$work/tablemend"
for name in code codeSD DBcode processp; do
  sqlite3 "$work/$name.mdb" "CREATE TABLE report (id INTEGER PRIMARY KEY, text TEXT);
                             INSERT INTO report (text) VALUES ('sample');"
done
head -c 8192 /dev/urandom > "$work/LogHF.mdb"

mkdir -m 700 "$work/config"
# The suppressions matter only for sanitizer builds.
LSAN_OPTIONS="print_suppressions=0:suppressions=$root/tablemend/tests/lsan.supp" \
  XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/config" QT_QPA_PLATFORM=offscreen \
  TABLEMEND_TEST_DRIVE="screenshot=$output,close" "$work/tablemend"
echo "$output"
