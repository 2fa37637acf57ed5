#!/usr/bin/env bash
# Renders each manual page given as the user's man would, and with every groff
# warning switched on; any diagnostic on the error stream fails the check.
set -euo pipefail
status=0
for page in "$@"; do
  for render in man groff; do
    if [[ $render == man ]]; then
      errors=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    else
      errors=$(zcat -f "$page" | groff -ww -z -k -t -man -Tutf8 2>&1)
    fi
    if [[ -n $errors ]]; then
      echo "$page ($render):"
      echo "$errors"
      status=1
    fi
  done
  # A page that renders to nothing would pass the checks above.
  lines=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | wc -l)
  if (( lines < 20 )); then
    echo "$page: only $lines lines"
    status=1
  fi
done
exit $status
