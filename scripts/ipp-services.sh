#!/usr/bin/env bash
# The two services CUPS's ippeveprinter needs on Debian before it will start,
# even when it is told not to advertise itself: a D-Bus system bus and
# avahi-daemon.
#   scripts/ipp-services.sh start STATEFILE   starts whichever is not running
#   scripts/ipp-services.sh stop STATEFILE    stops exactly what start started,
#                                             once no other test run uses it
# Test runs (each a ctest process, the parent of this script) may overlap, e.g.
# two build folders tested at once: a registry under /run, guarded by a lock,
# lists the runs that use the services and the process ids this script started.
# stop ends those only when the last run still alive leaves, and never anything
# it did not start. STATEFILE's folder keeps this run's logs and avahi
# configuration. The avahi-daemon started here uses its own configuration:
# no interface allowed, publishing off, no wide-area or reflector traffic, so
# it sends nothing anywhere.
set -euo pipefail

if [[ $# -ne 2 || ( "$1" != start && "$1" != stop ) ]]; then
  echo "usage: $0 start|stop STATEFILE" >&2
  exit 2
fi
action=$1
state=$2
registry=/run/inkharbor-ipp-services
user=$PPID

bus_answers() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetId >/dev/null 2>&1
}

# Asks the bus whether Avahi is there; calling Avahi itself could make the bus
# start the system's own avahi-daemon with its default configuration.
avahi_answers() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Avahi 2>/dev/null |
    grep -q 'boolean true'
}

# Waits (bounded) until the check passes or the process is gone.
wait_until() {
  local check=$1 pid=$2
  for _ in $(seq 1 200); do
    "$check" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# Ends one process this script started, if it is still that program.
stop_one() {
  local name=$1 pid=$2
  [[ "$pid" =~ ^[0-9]+$ ]] || return 0
  if [[ "$(cat "/proc/$pid/comm" 2>/dev/null || true)" != "$name" ]]; then
    return 0
  fi
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true
}

# Runs still registered whose ctest process is gone (killed, crashed) no longer count.
live_users() {
  [[ -f $registry/users ]] || return 0
  while read -r pid; do
    [[ $pid != "$user" ]] && kill -0 "$pid" 2>/dev/null && echo "$pid"
  done <"$registry/users"
  return 0
}

mkdir -p "$registry"
# Held until this script ends; the daemons it starts must not inherit it (9>&-),
# or the lock would outlive the script.
exec 9>"$registry/lock"
flock 9

if [[ $action == stop ]]; then
  others=$(live_users)
  printf '%s' "${others:+$others$'\n'}" >"$registry/users"
  if [[ -z $others && -f $registry/started ]]; then
    # Avahi first: it is a client of the bus.
    for name in avahi-daemon dbus-daemon; do
      while read -r started pid; do
        [[ "$started" == "$name" ]] && stop_one "$name" "$pid"
      done <"$registry/started"
    done
    rm -f "$registry/started"
  fi
  rm -f "$state"
  exit 0
fi

for tool in dbus-daemon dbus-send avahi-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "ipp-services: $tool is missing (scripts/setup.sh installs it)" >&2
    exit 1
  fi
done

folder=$(dirname "$state")
mkdir -p "$folder"
: >"$state"
log="$state.log"
{ live_users; echo "$user"; } >"$registry/users.new"
mv "$registry/users.new" "$registry/users"

if ! bus_answers; then
  mkdir -p /run/dbus
  dbus-daemon --system --nofork --nopidfile </dev/null >>"$log" 2>&1 9>&- &
  pid=$!
  echo "dbus-daemon $pid" >>"$registry/started"
  if ! wait_until bus_answers "$pid"; then
    echo "ipp-services: the D-Bus system bus did not start (see $log)" >&2
    exit 1
  fi
fi

if ! avahi_answers; then
  config="$state.avahi.conf"
  cat >"$config" <<'CONF'
[server]
allow-interfaces=inkharbor-none
use-ipv4=yes
use-ipv6=yes
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
disable-publishing=yes
disable-user-service-publishing=yes
publish-addresses=no
publish-hinfo=no
publish-workstation=no
publish-domain=no
[reflector]
enable-reflector=no
CONF
  avahi-daemon -f "$config" --no-drop-root --no-chroot --no-rlimits --no-proc-title \
    </dev/null >>"$log" 2>&1 9>&- &
  pid=$!
  echo "avahi-daemon $pid" >>"$registry/started"
  if ! wait_until avahi_answers "$pid"; then
    echo "ipp-services: avahi-daemon did not start (see $log)" >&2
    exit 1
  fi
fi
