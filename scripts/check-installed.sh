#!/usr/bin/env bash
# Installs the package given as $1 and runs the installed programs the way an
# administrator would. As root, on a machine where the package is not installed
# yet, it goes through apt-get and is removed again afterwards (which must leave
# none of its files behind); otherwise it is unpacked into a scratch root.
set -euo pipefail
deb=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/inkharbor-installed-XXXXXX")
installed_here=0
cleanup() {
  if (( installed_here )); then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq inkharbor >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "installed package: $*" >&2; exit 1; }

if [[ $(id -u) -eq 0 ]] && ! dpkg-query -W -f='${Status}' inkharbor 2>/dev/null | grep -q 'ok installed'; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
  installed_here=1
  root=
else
  dpkg-deb -x "$deb" "$work/root"
  root=$work/root
fi
bin=$root/usr/bin
version=$(dpkg-deb -f "$deb" Version)

for program in gamutforge mediaprobe tablemend inkharbor-printer-simulator profilereport; do
  if [[ $program == profilereport && ! -x $bin/profilereport ]]; then continue; fi
  [[ $("$bin/$program" --version) == "$program $version" ]] || fail "$program --version"
  if [[ -z $root ]]; then
    man -w "$program" >/dev/null 2>&1 || fail "no manual page for $program"
  fi
done
"$bin/mediaprobe" --help >"$work/help.txt" || fail "mediaprobe --help exit status"
[[ $(head -n 1 "$work/help.txt") == "mediaprobe usage:" ]] || fail "mediaprobe --help text"

# Stage 123 on the real press chart, from the installed binary.
mkdir -p "$work/job/tmp"
cat >"$work/job/job.txt" <<JOB
STAGE=123
INPUT_PATH=/usr/share/color/icc/
INPUT_NAME=FOGRA39L.ti3
OUTPUT_PATH=$work/job/
OUTPUT_NAME=installed.icc
TMP_PATH=$work/job/tmp/
ICC_PATH=$work/job/
JOB
result=$("$bin/gamutforge" "$work/job/job.txt" | tail -n 1)
[[ $result == done. ]] || fail "gamutforge stage 123: $result"
[[ $(dd if="$work/job/installed.icc" bs=1 skip=36 count=4 2>/dev/null) == acsp ]] ||
  fail "gamutforge wrote no ICC profile"

# tablemend finds its databases beside itself: placed as the manual page says.
mkdir -p "$work/db"
install -m 755 "$bin/tablemend" "$work/db/tablemend"
sqlite3 "$work/db/code.mdb" 'CREATE TABLE report(id INTEGER PRIMARY KEY, text TEXT);
                             INSERT INTO report(text) VALUES (1);'
XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work "$work/db/tablemend" check ||
  fail "tablemend check on a sound database"
grep -q '^current_error=$' "$work/config/inkharbor.conf" || fail "tablemend left current_error set"

if (( installed_here )); then
  files=$(dpkg -L inkharbor | while read -r f; do [[ -f $f ]] && echo "$f"; done)
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq inkharbor >/dev/null 2>&1 || fail "removal failed"
  installed_here=0
  for f in $files; do [[ ! -e $f ]] || fail "left behind after removal: $f"; done
  [[ ! -e /usr/share/doc/inkharbor && ! -e /usr/share/inkharbor ]] || fail "folders left after removal"
fi
echo "installed package: every check passed"
