#!/usr/bin/env bash
# Builds the Debian package of the desktop companion, $BUILD/package/orvane_<version>_<arch>.deb,
# from the program in the build tree: the program, its desktop entry, icons rendered from the
# product mark, AppStream metainfo, a manual page, the copyright file and the changelog. Its
# dependencies come from the program itself (dpkg-shlibdeps), whatever the program links.
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022
# One collation for every sort and comm below.
export LC_ALL=C

BUILD=${BUILD:-build}
# Written by host/packaging/linux/CMakeLists.txt when the build is configured.
settings=${PACKAGE_SETTINGS:-$BUILD/host/packaging/linux/package-settings.sh}
fail() { echo "package-deb: $*" >&2; exit 1; }
[ -f "$settings" ] || fail "$settings is missing: configure the build first (make configure)"
# shellcheck source=/dev/null
. "$settings"
[ -x "$program" ] || fail "no program at $program: build it first (cmake --build $BUILD --target orvane)"
for tool in rsvg-convert dpkg-shlibdeps dpkg-gencontrol dpkg-deb objcopy strings; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make deps installs it)"
done

arch=$(dpkg --print-architecture)
deb="$output/orvane_${version}_${arch}.deb"
# dpkg's tools want a source tree with debian/ in it; the package's root is debian/orvane.
work="$output/deb-tree"
root="$work/debian/orvane"
rm -rf "$work" "$deb"
mkdir -p "$root/DEBIAN"

# The release's date: the last commit's, so that building the same tree again gives the same
# package (SOURCE_DATE_EPOCH, when set, wins).
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
day=$(date -u -d "@$SOURCE_DATE_EPOCH" +%F)

fill() {
  sed -e "s|@ID@|$id|g" -e "s|@VERSION@|$version|g" -e "s|@DATE@|$day|g" \
    -e "s|@HOMEPAGE@|$homepage|g" -e "s|@MAINTAINER@|$maintainer|g" "$1"
}

# The program, stripped as Debian strips executables.
install -d "$root/usr/bin"
strip --remove-section=.comment --remove-section=.note -o "$root/usr/bin/orvane" "$program"
chmod 0755 "$root/usr/bin/orvane"

# Desktop entry and metainfo, named for the product's identifier.
install -d "$root/usr/share/applications" "$root/usr/share/metainfo"
fill "$templates/desktop-entry.desktop.in" >"$root/usr/share/applications/$id.desktop"
fill "$templates/metainfo.xml.in" >"$root/usr/share/metainfo/$id.metainfo.xml"

# Icons: the product mark itself, and the sizes desktops look for rendered from it.
icons="$root/usr/share/icons/hicolor"
install -D -m 0644 "$mark" "$icons/scalable/apps/$id.svg"
for size in 16 24 32 48 64 128 256 512; do
  install -d "$icons/${size}x${size}/apps"
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$icons/${size}x${size}/apps/$id.png" "$mark"
done

# Manual page, copyright and changelog, compressed as Debian wants them.
install -d "$root/usr/share/man/man1" "$root/usr/share/doc/orvane"
fill "$templates/orvane.1.in" | gzip -9n >"$root/usr/share/man/man1/orvane.1.gz"
install -m 0644 "$templates/copyright" "$root/usr/share/doc/orvane/copyright"
install -D -m 0644 "$templates/lintian-overrides" "$root/usr/share/lintian/overrides/orvane"
cat >"$work/debian/changelog" <<EOF
orvane ($version) bookworm; urgency=medium

  * Orvane desktop companion $version for Debian 12.

 -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")
EOF
gzip -9n -c "$work/debian/changelog" >"$root/usr/share/doc/orvane/changelog.gz"
fill "$templates/control.in" >"$work/debian/control"

# Dependencies. The libraries the program links come from its ELF header. Those it opens by name
# at run time (dlopen) appear among its constant strings as sonames, and the functions it looks
# up in them (dlsym) as names those libraries export; a stub that links the same libraries and
# uses the same functions lets dpkg-shlibdeps name their packages, at the versions that first
# had those functions, as it does for linked ones.
objects=(-e debian/orvane/usr/bin/orvane)
objcopy -O binary --only-section=.rodata "$program" "$work/rodata"
strings -n 4 "$work/rodata" | sort -u >"$work/constant-strings"
rm "$work/rodata"
mapfile -t opened < <(grep -xE 'lib[[:alnum:]_+-]+(-[0-9.]+)?\.so(\.[0-9]+)+' "$work/constant-strings")
if ((${#opened[@]})); then
  # In a package tree of its own (DEBIAN/ marks one), never shipped.
  stub=debian/opened-at-run-time/stub.so
  mkdir -p "$work/${stub%/*}/DEBIAN"
  looked_up=()
  for soname in "${opened[@]}"; do
    library=$(cc -print-file-name="$soname")
    [ -f "$library" ] || fail "the program opens $soname at run time, and this machine has none"
    mapfile -t -O "${#looked_up[@]}" looked_up < <(nm -D --defined-only "$library" |
      awk '{print $3}' | sed 's/@.*//' | sort -u | comm -12 - "$work/constant-strings")
  done
  echo "package-deb: opened at run time: ${opened[*]} (${#looked_up[@]} functions looked up)"
  {
    for symbol in "${looked_up[@]}"; do echo "extern void $symbol(void);"; done
    echo "void (*const looked_up[])(void) = {"
    for symbol in "${looked_up[@]}"; do echo "  $symbol,"; done
    echo "  0};"
  } >"$work/stub.c"
  cc -shared -fPIC -o "$work/$stub" "$work/stub.c" -Wl,--no-as-needed "${opened[@]/#/-l:}"
  objects+=(-e "$stub")
fi
(
  cd "$work"
  # dpkg 1.21's dpkg-shlibdeps asks for the package tree of an empty file name once per object it
  # reads, and warns; the objects are in their package trees, as it checks first.
  dpkg-shlibdeps -Tdebian/substvars "${objects[@]}" \
    2> >(grep -vF "binaries to analyze should already be installed in their package's directory" >&2)
  dpkg-gencontrol -Pdebian/orvane -Tdebian/substvars -fdebian/files
  cd debian/orvane
  find . -type f ! -path './DEBIAN/*' -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums
)
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

# The program's assets are compressed already: a light level keeps the build quick.
dpkg-deb --root-owner-group -Zxz -z1 --build "$root" "$deb" >/dev/null
echo "package-deb: $deb"
