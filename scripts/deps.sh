#!/usr/bin/env bash
# Installs what building and testing need: Debian packages and the web client's npm
# dependencies. Idempotent and quick when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

debian_packages=(
  build-essential cmake ninja-build pkg-config
  # The host's Linux backend: Qt Widgets with Qt WebEngine (Chromium), its web channel and QtDBus.
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin
  libbrotli-dev libcurl4-openssl-dev nlohmann-json3-dev libgtest-dev libgmock-dev
  libx11-dev
  chromium xvfb xauth dbus dbus-x11 at-spi2-core fonts-dejavu-core
  brotli procps x11-utils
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
# Restored only when the pinned version's folder is missing.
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
