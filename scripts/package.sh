#!/usr/bin/env bash
# Builds the Debian package from the release binaries:
#   bash scripts/package.sh          -> build/package/package/inkharbor_VERSION_ARCH.deb
#   bash scripts/package.sh --check  -> also lintian (an error fails), then installs the
#                                       package, runs the installed programs and removes it
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cmake --workflow --preset package >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
deb=$(ls -t build/package/package/inkharbor_*.deb | head -n 1)
echo "package: $PWD/$deb"
[[ ${1:-} == --check ]] || exit 0

# Every tag lintian reports is shown; an error fails the check. (As root it also
# says that it runs as root, which is not about the package.)
status=0
report=$(lintian --fail-on error "$deb" 2>&1) || status=$?
grep -v '^running with root privileges' <<<"$report" || true
(( status == 0 )) || { echo "lintian: errors in $deb" >&2; exit 1; }

bash scripts/check-installed.sh "$PWD/$deb"
