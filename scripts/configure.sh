#!/usr/bin/env bash
# `make configure`: configures the CMake build in $BUILD for a profile, and again whenever the
# last configure did not finish or configured less than this profile needs.
#
#   run    only the Linux program: no tests, no Windows cross build
#   test   everything (what `make test` and `make package` build); it covers run as well
#
# The stamp is written only after a configure succeeded, so a failed first configure (whose
# CMakeCache.txt stays behind) is retried by the next make instead of being taken for done.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build}
profile=${1:-test}
stamp="$build/.orvane-configured"
log="$build/configure.log"

case "$profile" in
  run) options=(-DORVANE_TESTS=OFF -DORVANE_WINDOWS_CROSS_BUILD=OFF) ;;
  test) options=(-DORVANE_TESTS=ON -DORVANE_WINDOWS_CROSS_BUILD=ON) ;;
  *)
    echo "configure: unknown profile '$profile' (run or test)" >&2
    exit 2
    ;;
esac

done_as=$(cat "$stamp" 2>/dev/null || true)
# A test configuration already holds all that run needs.
if [ "$done_as" = "$profile" ] || [ "$done_as" = test ]; then
  exit 0
fi

generator=()
# Ninja where it is installed: its check of an up-to-date build takes a fraction of a second. An
# existing build keeps the generator it was made with.
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi

mkdir -p "$build"
rm -f "$stamp"
echo "configure: $build for $profile"
if ! cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" \
  >"$log" 2>&1; then
  cat "$log" >&2
  echo "configure: CMake failed (its output above, also in $log); make configures again next time" >&2
  exit 1
fi
echo "$profile" >"$stamp"
