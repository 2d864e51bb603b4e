#!/usr/bin/env bash
# Real starts of the program under a private X server and session bus: a second start hands
# over to the running copy and ends with status 0, a phone link brings the hidden main window
# forward, a refused link is one line on standard error, and start at login stays in the tray.
# Usage: single_copy_test.sh <orvane program>
set -uo pipefail
program=$1
home=$(mktemp -d)
export XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config
first=
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null && wait "$first" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
failed=0
check() {  # check <what> <command...>
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}
# The main window's map state as the X server has it ("IsViewable", "IsUnMapped"), or nothing.
map_state() {
  xwininfo -root -tree 2>/dev/null | awk '/"Orvane"/ && /460x760/ {print $1; exit}' |
    while read -r id; do xwininfo -id "$id" | sed -n 's/^ *Map State: //p'; done
}
wait_for() {  # wait_for <seconds> <command...>
  local until=$((SECONDS + $1))
  shift
  while ((SECONDS < until)); do "$@" && return 0; sleep 0.2; done
  return 1
}
listening() { grep -q "@example.orvane.desktop.$(id -u)" /proc/net/unix; }
viewable() { [ "$(map_state)" = "IsViewable" ]; }

"$program" --hidden &
first=$!
check "the first start listens for later ones" wait_for 60 listening
# Windows exist once the page is loading; hidden means not mapped.
sleep 2
check "a start at login keeps the main window hidden" test "$(map_state)" != "IsViewable"

out=$(timeout 20 "$program" --hidden 2>&1); status=$?
check "a second start at login hands over and ends with 0 ($status: $out)" test "$status" = 0 -a -z "$out"
sleep 1
check "... and leaves the window hidden" test "$(map_state)" != "IsViewable"

out=$(timeout 20 "$program" "javascript:alert(1)" 2>&1); status=$?
check "a refused link ends with 101 ($status)" test "$status" = 101
check "... saying why on one line ($out)" test "$out" = "orvane: not a phone link: it does not start with tel: or sms:"
check "... and nothing reached the running copy" test "$(map_state)" != "IsViewable"

out=$(timeout 20 "$program" "tel:+1-312-555-0142" 2>&1); status=$?
check "a start with a phone link hands over and ends with 0 ($status: $out)" test "$status" = 0 -a -z "$out"
check "... and the running copy shows its main window" wait_for 20 viewable
check "the first copy still runs" kill -0 "$first"
exit $failed
