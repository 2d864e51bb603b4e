#!/usr/bin/env bash
# `make web`: builds the web client into web/dist, but only when something the build reads has
# changed since the last build: the client's files (sources, style, public files, settings, the
# lock file) and the VITE_ variables of the environment. An unchanged client keeps its dist
# untouched, so the host does not pack and link it again either.
set -euo pipefail
cd "$(dirname "$0")/../web"

stamp=node_modules/.orvane-dist-stamp
digest() {
  {
    find . \( -path ./node_modules -o -path './dist' -o -path './dist-*' -o -path ./test-results \) -prune \
      -o -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum
    env | grep '^VITE_' | LC_ALL=C sort || true
  } | sha256sum | cut -d' ' -f1
}

want=$(digest)
if [ -f dist/index.html ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi
rm -f "$stamp"
npm run --silent build
echo "$want" >"$stamp"
