#!/usr/bin/env bash
# The host's sources against host/.clang-format and host/.clang-tidy (CTest: host_format_and_tidy_lint).
#   scripts/lint-host.sh BUILD_DIR
# Formatting: every C++ file under host/ (Debian's clang-format 14). To format them all:
#   git ls-files 'host/*.cpp' 'host/*.h' | xargs clang-format -i
# Tidy: the portable core, relay and tray as the Linux build compiles them (BUILD_DIR's
# compile_commands.json), every finding an error. The Qt, libcurl and Windows halves are left to
# their own reviews: Qt's headers make each file several times slower to check.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: lint-host.sh BUILD_DIR}

mapfile -t sources < <(find host -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
echo "lint-host: clang-format on ${#sources[@]} files"
clang-format --dry-run -Werror "${sources[@]}"

mapfile -t core < <(find host/app host/assets host/relay host/tray host/runtime -maxdepth 1 \
  -name '*.cpp' | LC_ALL=C sort)
echo "lint-host: clang-tidy on ${#core[@]} files of the portable core"
status=0
for file in "${core[@]}"; do
  clang-tidy -p "$build" --quiet --warnings-as-errors='*' "$file" 2>/dev/null || status=1
done
exit $status
