#!/usr/bin/env bash
# Fails when an include in gamutforge runs back up a floor. The floors, lowest
# first, are the folders below; a file may include headers of its own floor
# and of the floors beneath it, never of one above. Tests and benchmarks of a
# folder sit outside the order (they may use a higher floor as an oracle).
# It also fails when a target exports the whole gamutforge folder, which would
# let every header be found from everywhere.
#   scripts/check-floors.sh [REPOSITORY]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
floors=(base tables measurement characterisation separation profiles job)

status=0
declare -A level
for i in "${!floors[@]}"; do
  level[${floors[$i]}]=$i
done

for floor in "${floors[@]}"; do
  own=${level[$floor]}
  while IFS= read -r -d '' file; do
    while IFS=: read -r line target; do
      included=${level[${target%%/*}]:-}
      if [[ "$target" == */* && -n "$included" && "$included" -gt "$own" ]]; then
        echo "${file#"$root"/}:$line: $floor includes $target, a floor above it" >&2
        status=1
      fi
      if [[ "$target" == ../* ]]; then
        echo "${file#"$root"/}:$line: includes $target by a relative path out of its folder" >&2
        status=1
      fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$file" |
             sed 's/^\([0-9]*\):[^"<]*["<]\([^">]*\)[">].*/\1:\2/')
  done < <(find "$root/gamutforge/$floor/include" "$root/gamutforge/$floor/src" \
             -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done

if grep -rn --include=CMakeLists.txt -E '(PROJECT_SOURCE_DIR|CMAKE_SOURCE_DIR)\}/gamutforge/?( |\)|$)' \
     "$root/gamutforge" "$root/profilereport" "$root/fuzz" "$root/testsupport" >&2; then
  echo "a target exports the whole gamutforge folder" >&2
  status=1
fi

if [[ $status -eq 0 ]]; then
  echo "gamutforge floors: no include runs back up (${floors[*]})"
fi
exit $status
