#!/usr/bin/env bash
# `make bench`'s figure of the host hidden in the tray: runs scripts/bench-idle.mjs with a display
# and a session bus (private ones when there is no display). BENCH_IDLE_SECONDS sets how long the
# host stays hidden (600 by default; a quick run can take less).
#   bash scripts/bench-idle.sh      (needs `make host`)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x "${BUILD:-build}/host/orvane_bench_probe" ]; then
  echo "bench-idle: build the host first (make host)" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${ORVANE_BENCH_DISPLAY:-}" ]; then
  exec env ORVANE_BENCH_DISPLAY=1 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@" 2>/dev/null
fi
export NO_AT_BRIDGE=1
# Chromium's sandbox cannot start for root; members never run the program as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
exec node scripts/bench-idle.mjs
