#!/usr/bin/env bash
# The host's sources against host/.clang-format and host/.clang-tidy (CTest: host_format_and_tidy_lint).
#   scripts/lint-host.sh BUILD_DIR
# Formatting: every C++ file under host/ (Debian's clang-format 14). To format them all:
#   git ls-files 'host/*.cpp' 'host/*.h' | xargs clang-format -i
# Tidy: the portable core as the Linux build compiles it (BUILD_DIR's compile_commands.json),
# every finding an error; the headers of ours each file includes are checked with it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: lint-host.sh BUILD_DIR}
jobs=${LINT_JOBS:-4}

mapfile -t sources < <(find host -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
echo "lint-host: clang-format on ${#sources[@]} files"
clang-format --dry-run -Werror "${sources[@]}"

# Every source of the portable core (host/app, assets, relay, tray and runtime without their
# platform folders), and brotli's decoder adapter, which passes as they do. Not here:
#   - the Qt backend (host/runtime/qt, app/main.cpp, app/linux_platform.cpp, host/tools): Qt's
#     headers make each file several times slower to check;
#   - the libcurl engine (host/runtime/curl): a C API of varargs options and a result union;
#   - the Windows side (host/app/windows, host/runtime/windows, the WinHTTP engine): the Linux
#     build does not compile it, and clang-tidy cannot read mingw-w64's command lines;
#   - the generated sources (page_scripts.cpp, content_security_policy.cpp): text we embed.
core=(
  host/app/configuration.cpp
  host/app/desktop_integration.cpp
  host/app/launch_request.cpp
  host/app/phone_link.cpp
  host/app/product.cpp
  host/app/startup.cpp
  host/assets/asset_server.cpp
  host/assets/brotli_decompress.cpp
  host/assets/content_type.cpp
  host/assets/redirects.cpp
  host/relay/commands.cpp
  host/relay/host_port.cpp
  host/relay/relay.cpp
  host/relay/snapshot.cpp
  host/runtime/base64.cpp
  host/runtime/events.cpp
  host/runtime/fetch_bridge.cpp
  host/runtime/ipc.cpp
  host/runtime/permissions.cpp
  host/runtime/url.cpp
  host/runtime/webview_runtime.cpp
  host/tray/call_features.cpp
  host/tray/tray_menu.cpp
)
# Under host/.clang-tidy's own checks: the asset packer, a build tool whose main walks argv and
# hands bytes to brotli's C API, and the POSIX adapters (sockets, pthread, the environment).
tool=(
  host/assets/packer/pack_assets.cpp
  host/app/posix/single_instance.cpp
  host/app/posix/stack_thread.cpp
  host/app/posix/xdg_autostart.cpp
)
# The WinHTTP engine's header reader is portable (it only splits text) but only the Windows
# build compiles it: checked with the core's standard and include folder.
portable_windows_only=(host/runtime/winhttp/raw_headers.cpp)

# Checks host/.clang-tidy switches off for the C APIs of the platform halves (casts, varargs,
# pointer arithmetic, unions, owning raw pointers) and for tests and long parsers (static test
# registration, recursion, cognitive complexity); the core passes them, so here they are on.
# Still off, as the file says: magic numbers, identifier length, braces, named parameters and
# trailing return types (style choices), swappable parameters (every (label, event) pair) and
# public members (plain settings structs).
back_on=(
  cert-err58-cpp
  cppcoreguidelines-owning-memory
  cppcoreguidelines-pro-bounds-array-to-pointer-decay
  cppcoreguidelines-pro-bounds-pointer-arithmetic
  cppcoreguidelines-pro-type-cstyle-cast
  cppcoreguidelines-pro-type-reinterpret-cast
  cppcoreguidelines-pro-type-union-access
  cppcoreguidelines-pro-type-vararg
  misc-no-recursion
  readability-function-cognitive-complexity
)
checks=$(IFS=,; echo "${back_on[*]}")
echo "lint-host: clang-tidy on $((${#core[@]} + ${#portable_windows_only[@]} + ${#tool[@]})) files: the portable core, the packer and the POSIX adapters"
status=0
# Findings go to standard output; clang-tidy's counts of suppressed warnings are dropped.
printf '%s\n' "${core[@]}" |
  xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet --checks="$checks" --warnings-as-errors='*' \
    2>/dev/null || status=1
clang-tidy -p "$build" --quiet --warnings-as-errors='*' "${tool[@]}" 2>/dev/null || status=1
for file in "${portable_windows_only[@]}"; do
  clang-tidy --quiet --checks="$checks" --warnings-as-errors='*' "$file" -- -std=c++20 -Ihost \
    2>/dev/null || status=1
done
exit $status
