#!/usr/bin/env bash
# Prints size and speed figures for the web client and the desktop host. Figures only:
# nothing here passes or fails.
set -uo pipefail
cd "$(dirname "$0")/.."
echo "== web client"
node scripts/bench-web.mjs
if [ -x scripts/bench-host.sh ] || [ -f scripts/bench-host.sh ]; then
  echo "== desktop host"
  bash scripts/bench-host.sh
fi
if [ -f scripts/bench-flood.sh ]; then
  echo "== desktop host under a flood"
  bash scripts/bench-flood.sh
fi
