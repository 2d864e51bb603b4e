#!/usr/bin/env bash
# Installs what building and testing need: Debian packages and the web client's npm
# dependencies. Idempotent and quick when everything is already there.
#
#   scripts/deps.sh run    only what building and running the Linux program needs (`make run`)
#   scripts/deps.sh test   that, and everything the tests, the fuzzing, the packages and the
#                          Windows build need (`make test`; the default)
set -euo pipefail
cd "$(dirname "$0")/.."

profile=${1:-test}
case "$profile" in
  run | test) ;;
  *)
    echo "deps: unknown profile '$profile' (run or test)" >&2
    exit 2
    ;;
esac

debian_packages=(
  build-essential cmake ninja-build pkg-config
  # The host's Linux backend: Qt Widgets with Qt WebEngine (Chromium), its web channel and QtDBus.
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin
  libbrotli-dev libcurl4-openssl-dev nlohmann-json3-dev libx11-dev
  fonts-dejavu-core
)
if [ "$profile" = test ]; then
  debian_packages+=(
    libgtest-dev libgmock-dev
    chromium xvfb xauth dbus dbus-x11 at-spi2-core
    brotli procps x11-utils
    # The host's sources are checked against .clang-format and .clang-tidy.
    clang-format clang-tidy
    # Fuzzing the host's parsers: clang with libFuzzer and the sanitizer runtimes.
    clang libclang-rt-14-dev
    # The Windows build of the portable core and its unit tests under Wine (64-bit Wine only,
    # so no i386 architecture is needed); GoogleTest's sources are built for Windows.
    g++-mingw-w64-x86-64-posix wine wine64 googletest
    # The .deb: icons rendered from the SVG mark, dependencies from the binary, and the checks of
    # its desktop entry, AppStream metainfo and policy (lintian).
    librsvg2-bin dpkg-dev desktop-file-utils appstream lintian
    # The Windows installer (makensis), built and installed silently under Wine by the tests.
    nsis
  )
fi
# Node.js comes with the machine (with npm); Debian's own build is the fallback.
command -v npm >/dev/null 2>&1 || debian_packages+=(nodejs npm)

# One query for the whole list: `make run` passes through here every time.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${debian_packages[@]}" 2>/dev/null |
  awk '/ install ok installed$/ {print $1}' || true)
missing=()
for pkg in "${debian_packages[@]}"; do
  grep -qxF "$pkg" <<<"$installed" || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The web client's tools name the Node.js versions they run on; web/package.json's `engines`
# holds the range they share. Debian 12's own Node.js (18) is too old for them.
node_range=$(sed -n 's/^ *"node": "\(.*\)"$/\1/p' web/package.json | head -n 1)
node_version=$(node --version 2>/dev/null || echo none)
if ! node -e '
  const want = process.argv[1], [major, minor, patch] = process.versions.node.split(".").map(Number)
  const at = (a, b) => (a[0] - b[0]) || (a[1] - b[1]) || (a[2] - b[2])
  const have = [major, minor, patch]
  const ok = want.split("||").some((part) => {
    const m = /^\s*(\^|>=)(\d+)(?:\.(\d+))?(?:\.(\d+))?\s*$/.exec(part)
    if (!m) throw new Error("cannot read the range " + part)
    const low = [Number(m[2]), Number(m[3] ?? 0), Number(m[4] ?? 0)]
    return at(have, low) >= 0 && (m[1] === ">=" || major === low[0])
  })
  process.exit(ok ? 0 : 1)' "$node_range" 2>/dev/null; then
  echo "deps: the web client needs Node.js $node_range (web/package.json, engines); this machine has $node_version." >&2
  echo "deps: install a Node.js in that range (for instance from nodejs.org or NodeSource) and run make again." >&2
  exit 1
fi

# npm ci only when the lock file changed since the last install.
stamp=web/node_modules/.orvane-lock-stamp
want=$(sha256sum web/package-lock.json | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  echo "deps: installing npm packages"
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
  echo "$want" > "$stamp"
fi

# The WebView2 SDK for the Windows build (WebView2.h and WebView2Loader.dll), from NuGet with the
# machine's dotnet client, into a cache folder under the build tree; nothing of it is committed.
# Restored only when the pinned version's folder is missing, and only for the Windows build (test).
[ "$profile" = test ] || exit 0
webview2_version=$(sed -n 's/.*Include="Microsoft.Web.WebView2" Version="\([0-9.]*\)".*/\1/p' \
  host/cmake/webview2-sdk/restore.csproj)
webview2_cache=build/nuget
if [ ! -f "$webview2_cache/microsoft.web.webview2/$webview2_version/build/native/include/WebView2.h" ]; then
  command -v dotnet >/dev/null 2>&1 || {
    echo "deps: the WebView2 SDK is restored from NuGet with dotnet, which is not installed" >&2
    exit 1
  }
  echo "deps: restoring the WebView2 SDK $webview2_version"
  mkdir -p "$webview2_cache/restore"
  cp host/cmake/webview2-sdk/restore.csproj "$webview2_cache/restore/"
  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 \
    dotnet restore "$webview2_cache/restore/restore.csproj" --packages "$webview2_cache" --verbosity quiet
fi
