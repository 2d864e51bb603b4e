#!/usr/bin/env bash
# Builds the Windows installer, Orvane_<version>_x64-setup.exe: the host's cross build (mingw-w64)
# makes the program, then Debian's NSIS packs it with the WebView2 loader. Prints its path.
# BUILD names the configured CMake build (default build), JOBS the parallel jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
jobs=${JOBS:-2}

if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "package-windows: $build is not configured; run make package (or make configure) first" >&2
  exit 1
fi
# The cross build under the host's build tree; it builds the installer with the program.
cmake --build "$build" -j "$jobs" --target orvane_windows
windows_build="$build/host/windows"
path_file="$windows_build/installer-path.txt"
if [ ! -f "$path_file" ]; then
  echo "package-windows: the Windows build made no installer (see its configure output in $windows_build)" >&2
  exit 1
fi
installer=$(cat "$path_file")
[ -f "$installer" ] || { echo "package-windows: $installer was not built" >&2; exit 1; }
echo "package-windows: $installer ($(du -h "$installer" | cut -f1))"
