#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Idempotent: packages already present are not touched. Quiet unless it fails.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  liblcms2-dev liblcms2-utils
  qtbase5-dev libqt5xml5 libqt5sql5-sqlite
  libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev
  icc-profiles-free libgs-common
  python3 time bc
  scdoc man-db groff-base lintian dpkg-dev
  libcairo2-dev fonts-dejavu-core libxml2-dev chromium
  libcups2-dev cups-ipp-utils avahi-daemon dbus dbus-bin
  libgnutls28-dev openssl cups-daemon cups-client
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
export DEBIAN_FRONTEND=noninteractive
# Services in the list (avahi-daemon, the D-Bus bus, the CUPS scheduler) must not
# start on install: the IPP tests start them themselves, configured to send nothing.
policy=/usr/sbin/policy-rc.d
if [[ ! -e $policy ]]; then
  printf '#!/bin/sh\nexit 101\n' | "${as_root[@]}" tee "$policy" >/dev/null
  "${as_root[@]}" chmod 755 "$policy"
  trap 'rm -f "$log"; "${as_root[@]}" rm -f "$policy"' EXIT
fi
if ! { "${as_root[@]}" apt-get update -qq && \
       "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "setup: installing ${missing[*]} failed" >&2
  exit 1
fi
