#!/usr/bin/env bash
# `make run`: opens the desktop host on its packaged web client. Without a display the host
# cannot open a window, so the same build of the web client is served on loopback instead.
set -euo pipefail
cd "$(dirname "$0")/.."

host=${BUILD:-build}/host/orvane
port=${PORT:-4173}

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  if [ ! -x "$host" ]; then
    echo "run: $host is missing; build it with make host" >&2
    exit 1
  fi
  # Chromium's sandbox, which Qt WebEngine keeps on, cannot start for root: a developer running
  # as root gets it off, with a word; members never run the program as root.
  if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
    echo "run: running as root, so the web engine's sandbox is off for this run" >&2
    export QTWEBENGINE_DISABLE_SANDBOX=1
  fi
  exec "$host" "$@"
fi

echo "run: no display (DISPLAY and WAYLAND_DISPLAY are both empty), so the desktop host cannot open its window."
echo "run: serving the web client on loopback instead: http://127.0.0.1:$port/  (Ctrl-C stops it)"
exec node scripts/serve-web.mjs web/dist "$port"
