#!/usr/bin/env bash
# Desktop host figure for `make bench`: the worst IPC round trip of the main window's page while
# a page of another origin tries to flood the host with forged 27 MB calls, and how many of those
# reached the host. Figures only.
#   bash scripts/bench-flood.sh      (needs `make host`)
set -euo pipefail
cd "$(dirname "$0")/.."

probe=${BUILD:-build}/host/orvane_flood_probe
if [ ! -x "$probe" ]; then
  echo "bench-flood: build the host first (make host)" >&2
  exit 1
fi
# The probe needs a display and a session bus: bring private ones when there is no display.
if [ -z "${DISPLAY:-}" ] && [ -z "${ORVANE_BENCH_DISPLAY:-}" ]; then
  exec env ORVANE_BENCH_DISPLAY=1 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$0" "$@" 3>&1 4>&2 >/dev/null 2>&1
fi
[ -n "${ORVANE_BENCH_DISPLAY:-}" ] || exec 3>&1 4>&2
export NO_AT_BRIDGE=1 GDK_BACKEND=x11

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" timeout 180 "$probe" >"$work/out" 2>"$work/err"; then
  echo "bench-flood: the probe failed: $(tail -1 "$work/err")" >&4
  exit 1
fi
read -r _ worst median calls tried answered < <(grep -m1 '^flood ' "$work/out")
awk -v worst="$worst" -v median="$median" -v calls="$calls" -v tried="$tried" -v answered="$answered" 'BEGIN {
  printf "host: main-page IPC round trip while a foreign page floods: worst %.1f ms, median %.1f ms (%d calls; %d forged 27 MB calls tried meanwhile, %d of them reached the host)\n",
    worst, median, calls, tried, answered }' >&3
