#!/usr/bin/env bash
# Checks of the desktop companion's .deb, one per CTest entry:
#   package_tests.sh CHECK DEB ID PAGE_COLOUR
# CHECK is contents, desktop-entry, metainfo, lintian or install; ID the product's identifier;
# PAGE_COLOUR (RRGGBB) the background of the page the program opens, which the install check
# waits to see on the X server. The install check installs the package on this machine (root
# only, as in CI), starts the installed program, and removes the package again on every way out.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

# The value of KEY in the desktop entry's main group.
entry_value() {
  sed -n '/^\[Desktop Entry\]/,/^\[/p' "$1" | sed -n "s/^$2=//p"
}

# Width and height of a PNG, from its header.
png_size() {
  local w h
  w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print ($1*16777216)+($2*65536)+($3*256)+$4}')
  h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print ($1*16777216)+($2*65536)+($3*256)+$4}')
  echo "${w}x${h}"
}

# The sonames the program needs: those it links and those it opens by name at run time.
program_sonames() {
  readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
  objcopy -O binary --only-section=.rodata "$1" "$scratch/rodata"
  strings -n 6 "$scratch/rodata" | grep -xE 'lib[[:alnum:]_+-]+(-[0-9.]+)?\.so(\.[0-9]+)+' || true
}

check_contents() {
  local program="$root/usr/bin/orvane"
  [ -x "$program" ] || fail "no executable /usr/bin/orvane in the package"
  readelf -h "$program" | grep -q 'Type:.*EXEC\|Type:.*DYN' || fail "/usr/bin/orvane is not a program"
  if readelf -S "$program" | grep -q '\.debug_info'; then fail "/usr/bin/orvane is not stripped"; fi
  local path
  for path in "$desktop_file" "$metainfo_file" usr/share/icons/hicolor/scalable/apps/"$id".svg \
    usr/share/doc/orvane/copyright usr/share/doc/orvane/changelog.gz usr/share/man/man1/orvane.1.gz; do
    [ -s "$root/$path" ] || fail "/$path is missing or empty"
  done
  cmp -s "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" "$(dirname "$0")/../../../web/public/icons/orv.svg" ||
    fail "the scalable icon is not the product mark"
  local size png
  for size in 16 24 32 48 64 128 256 512; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$png" ] || fail "no ${size} px icon"
    [ "$(png_size "$png")" = "${size}x${size}" ] ||
      fail "the ${size} px icon is $(png_size "$png") pixels"
  done
  local version
  version=$(dpkg-deb -f "$deb" Version)
  [[ "$(basename "$deb")" == "orvane_${version}_$(dpkg-deb -f "$deb" Architecture).deb" ]] ||
    fail "$(basename "$deb") does not carry the package's version $version"

  # Every library the program needs comes from a package that the .deb depends on.
  local depends soname owner sonames owners
  depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/^ *\([^ ]*\).*/\1/')
  echo "Depends: $(dpkg-deb -f "$deb" Depends)"
  mapfile -t sonames < <(program_sonames "$program" | sort -u)
  # One look-up for all of them: each reads the whole package database.
  owners=$(dpkg-query -S "${sonames[@]/#/*/}" 2>/dev/null | grep -v '^diversion' || true)
  for soname in "${sonames[@]}"; do
    owner=$(awk -v end="/$soname" 'substr($0, length($0) - length(end) + 1) == end' <<<"$owners" |
      head -n1 | cut -d: -f1)
    [ -n "$owner" ] || fail "no installed package ships $soname, which the program needs"
    grep -qxF "$owner" <<<"$depends" || fail "the program needs $soname from $owner, which the package does not depend on"
    echo "$soname: $owner"
  done
}

check_desktop_entry() {
  local file="$root/$desktop_file"
  desktop-file-validate "$file" || fail "desktop-file-validate refused $desktop_file"
  echo "desktop-file-validate: no errors or warnings"
  # key, and a pattern its value must match
  local expectations=(
    "Name|^Orvane$"
    "Exec|^orvane %u$"
    "Icon|^$id$"
    "Categories|^Network;Telephony;"
    "MimeType|(^|;)x-scheme-handler/tel;"
    "MimeType|(^|;)x-scheme-handler/sms;"
    "StartupWMClass|."
    "Comment|."
    "Terminal|^false$"
  )
  local expectation key pattern value
  for expectation in "${expectations[@]}"; do
    key=${expectation%%|*}
    pattern=${expectation#*|}
    value=$(entry_value "$file" "$key")
    grep -qE "$pattern" <<<"$value" || fail "$key=$value in the desktop entry does not match $pattern"
  done
  [ -x "$root/usr/bin/$(entry_value "$file" Exec | cut -d' ' -f1)" ] || fail "Exec names no program of the package"
}

check_metainfo() {
  # The identifier's domain is a placeholder under .example, which the validator does not know
  # as a top-level domain: that note alone is lowered to pedantic; anything else fails.
  local options=(--strict --no-net --pedantic --override=cid-maybe-not-rdns=pedantic)
  appstreamcli validate "${options[@]}" "$root/$metainfo_file" || fail "appstreamcli validate refused the metainfo"
  # The installed tree as a whole: the desktop entry it launches, and the icons.
  appstreamcli validate-tree "${options[@]}" "$root" || fail "appstreamcli validate-tree refused the package's tree"
  grep -qF "<release version=\"$(dpkg-deb -f "$deb" Version)\"" "$root/$metainfo_file" ||
    fail "the metainfo's latest release is not the package's version"
  grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/$metainfo_file" ||
    fail "the metainfo does not launch $id.desktop"
}

check_lintian() {
  # Info tags are shown, and fail nothing.
  lintian --fail-on error,warning --display-info "$deb" || fail "lintian found errors or warnings"
  echo "lintian: no errors or warnings"
}

package_state() {
  dpkg-query -W -f='${db:Status-Status}' orvane 2>/dev/null || echo not-installed
}

remove_package() {
  [ "$(package_state)" != not-installed ] || return 0
  echo "removing orvane"
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=300 orvane ||
    dpkg --remove --force-remove-reinstreq orvane
}

# The install check's way out, whatever the way: every step runs, failed or not.
leave_install() {
  local status=$1
  set +e
  [ -z "$watcher" ] || kill -- -"$watcher" 2>/dev/null
  remove_package
  # The mark stays while the package does, for the next run to clear it.
  [ "$(package_state)" != not-installed ] || rm -f "$mark"
  rm -rf "$scratch"
  exit "$status"
}

check_install() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "the install check installs into this machine and runs as root only (as in CI): skipped"
    exit 77
  fi
  # A run that was killed outright (SIGKILL, a power cut) could not remove what it installed:
  # its mark says so, and this run removes that copy first. Any other installed copy is the
  # machine owner's, and stays.
  # Global, as the exit trap below reads it after this function has returned.
  mark="$(dirname "$deb")/install-check-in-progress"
  if [ -f "$mark" ]; then
    echo "removing the copy an interrupted run of this check left installed"
    remove_package
    rm -f "$mark"
  fi
  [ "$(package_state)" = not-installed ] ||
    fail "orvane is already installed here ($(package_state)); this check would replace and remove it"
  # From here on the package leaves with the check, however it ends; so does the X session.
  watcher=
  trap 'leave_install $?' EXIT
  trap 'exit 130' INT TERM HUP
  touch "$mark"

  DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 "$deb"
  [ "$(package_state)" = installed ] || fail "apt-get did not install the package"
  dpkg-query -L orvane >"$scratch/installed-paths"

  local installed_entry="/$desktop_file"
  [ -f "$installed_entry" ] || fail "no $installed_entry after installing"
  # The desktop's database now sends tel: and sms: links to the program.
  local scheme
  for scheme in tel sms; do
    grep -qE "^x-scheme-handler/$scheme=(.*;)?$id\.desktop;" /usr/share/applications/mimeinfo.cache ||
      fail "the desktop database does not offer $id.desktop for $scheme: links"
  done

  # Start it as the desktop would for a tel: link, from the installed entry's Exec line and its
  # own PATH lookup, and wait for its window's first paint.
  local exec_line command
  exec_line=$(entry_value "$installed_entry" Exec)
  command=$(command -v "${exec_line%% *}") || fail "the entry's program ${exec_line%% *} is not on PATH"
  [ "$command" = /usr/bin/orvane ] || fail "the entry starts $command, not the installed program"
  echo "starting $exec_line with a tel: link"
  mkdir -p "$scratch/home"
  # In a process group of its own, waited for in the background: a signal reaches the traps
  # above at once, and they end the whole session.
  # The check runs as root, for which Chromium's sandbox cannot start: switched off here only.
  HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" XDG_CACHE_HOME="$scratch/home/cache" \
    XDG_CONFIG_HOME="$scratch/home/config" NO_AT_BRIDGE=1 QTWEBENGINE_DISABLE_SANDBOX=1 \
    setsid -w dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$0" start-and-watch "$command" "$(entry_value "$installed_entry" StartupWMClass)" \
    "$(entry_value "$installed_entry" Name)" "$page_colour" &
  watcher=$!
  wait "$watcher" || fail "the installed program did not paint its window"
  watcher=

  remove_package
  [ "$(package_state)" = not-installed ] || fail "after apt-get remove the package is $(package_state)"
  local path left=()
  while read -r path; do
    [ "$path" != /. ] || continue
    if [ -d "$path" ] && [ ! -L "$path" ]; then
      # Directories shared with other packages stay (hicolor-icon-theme ships its empty size
      # folders); an empty one that no package claims is ours, left behind.
      [ -n "$(ls -A "$path")" ] || dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path/")
    elif [ -e "$path" ] || [ -L "$path" ]; then
      left+=("$path")
    fi
  done <"$scratch/installed-paths"
  ((${#left[@]} == 0)) || fail "apt-get remove left behind: ${left[*]}"
  if grep -qF "$id.desktop" /usr/share/applications/mimeinfo.cache 2>/dev/null; then
    fail "the desktop database still names $id.desktop after removal"
  fi
  echo "installed, started, painted and removed; nothing left behind"
}

# Inside the private X server and session bus: the program, and the probe watching for its
# window; the program ends with the probe, whatever the probe found.
start_and_watch() {
  local command=$1 class=$2 title=$3 colour=$4
  local errors
  errors=$(mktemp)
  "$command" tel:+13125550142 2>"$errors" &
  local program=$!
  local status=0
  # --foreground: the probe stays in the session's process group, which an interrupted check ends.
  timeout --foreground 120 "$ORVANE_FIRST_PAINT_PROBE" "$class" "$title" "$colour" || status=$?
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  if ((status != 0)); then
    echo "no first paint (probe status $status); the program said:" >&2
    cat "$errors" >&2
    echo "top-level windows on the display:" >&2
    local window
    for window in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
      echo "  $window $(xprop -id "$window" WM_CLASS WM_NAME 2>/dev/null | tr '\n' ' ')" >&2
    done
  fi
  rm -f "$errors"
  return "$status"
}

if [ "$1" = start-and-watch ]; then
  shift
  start_and_watch "$@"
  exit
fi

check=$1
deb=$(realpath "$2")
id=$3
page_colour=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
desktop_file="usr/share/applications/$id.desktop"
metainfo_file="usr/share/metainfo/$id.metainfo.xml"

case "$check" in
  contents) check_contents ;;
  desktop-entry) check_desktop_entry ;;
  metainfo) check_metainfo ;;
  lintian) check_lintian ;;
  install) check_install ;;
  *) fail "unknown check $check" ;;
esac
