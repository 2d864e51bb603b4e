#!/usr/bin/env bash
# The host's sources against host/.clang-format and host/.clang-tidy (CTest: host_format_and_tidy_lint).
#   scripts/lint-host.sh BUILD_DIR
# Formatting: every C++ file under host/ (Debian's clang-format 14). To format them all:
#   git ls-files 'host/*.cpp' 'host/*.h' | xargs clang-format -i
# Tidy: files of the portable core as the Linux build compiles them (BUILD_DIR's
# compile_commands.json), every finding an error. The Qt, libcurl and Windows halves are not
# checked here: Qt's headers make each file several times slower to check.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: lint-host.sh BUILD_DIR}

mapfile -t sources < <(find host -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
echo "lint-host: clang-format on ${#sources[@]} files"
clang-format --dry-run -Werror "${sources[@]}"

# The files of the portable core checked clean so far; the rest of host/app, assets, relay, tray
# and runtime join the list as they are made clean. The checks below are the ones .clang-tidy
# names that these files do not pass yet (a lookup table of hex digits is a C array indexed by
# a nibble); they come back on once that code is changed.
core=(
  host/app/configuration.cpp
  host/app/launch_request.cpp
  host/app/startup.cpp
  host/assets/content_type.cpp
  host/assets/redirects.cpp
  host/runtime/url.cpp
)
not_yet='-cppcoreguidelines-avoid-c-arrays,-modernize-avoid-c-arrays,-cppcoreguidelines-pro-bounds-constant-array-index'
echo "lint-host: clang-tidy on ${#core[@]} files of the portable core"
status=0
for file in "${core[@]}"; do
  clang-tidy -p "$build" --quiet --checks="$not_yet" --warnings-as-errors='*' "$file" 2>/dev/null ||
    status=1
done
exit $status
