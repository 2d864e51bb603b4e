#!/usr/bin/env bash
# The installer under Wine, silent (/S) as an administrator's deployment runs it: it installs for
# the user alone, registers its uninstaller, says in install.log whether the WebView2 runtime is
# there (missing, present for the user, present machine-wide), offers Orvane for tel: and sms:
# links with a command the program reads, installs again over itself, refuses to install or
# uninstall while a copy runs, and its registered quiet uninstall removes everything it put there.
#   test_installer.sh <wine64> <wineserver> <version> <installer.exe> <orvane.exe as shipped>
#                     <WebView2Loader.dll> <orvane_instance_probe.exe> <objdump for mingw-w64>
# WINEPREFIX names a prefix made afresh for the test run.
set -euo pipefail
wine=$1 wineserver=$2 version=$3 installer=$4 program=$5 loader=$6 probe=$7 objdump=$8
: "${WINEPREFIX:?the prefix to install into}"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_equal() {  # what, expected, actual
  [ "$2" == "$3" ] || fail "$1: expected [$2], found [$3]"
}
contains() {  # what, needle, haystack
  [[ "$3" == *"$2"* ]] || fail "$1: [$2] not in [$3]"
}

# Wine's server stays up between the steps (each cold start of it costs seconds); it and every
# program of the prefix end with the test.
"$wineserver" -p 2>/dev/null || true
trap '"$wineserver" -k 2>/dev/null || true' EXIT

run() { "$wine" "$@" 2>/dev/null | tr -d '\r'; }

# The user's folders as Windows names them, and where they are in the prefix.
mapfile -t folders < <(run cmd /c 'echo %LOCALAPPDATA%& echo %APPDATA%')
to_unix() {  # C:\a\b -> $WINEPREFIX/drive_c/a/b
  local path=${1#[Cc]:\\}
  echo "$WINEPREFIX/drive_c/${path//\\//}"
}
local_appdata=$(to_unix "${folders[0]}")
start_menu="$(to_unix "${folders[1]}")/Microsoft/Windows/Start Menu/Programs"
install_dir_windows="${folders[0]}\\Programs\\Orvane"
install_dir="$local_appdata/Programs/Orvane"
shortcut="$start_menu/Orvane.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\example.orvane.desktop'
webview2_client='Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
user_runtime="HKCU\\Software\\$webview2_client"
machine_runtime="HKLM\\SOFTWARE\\WOW6432Node\\$webview2_client"

# One value from a key's listing by `reg query`, as "<type> <data>".
reg_value() {  # listing, name
  awk -v name="$2" '$1 == name { $1 = ""; sub(/^ +/, ""); print }' <<<"$1" |
    sed -E 's/^(REG_[A-Z_]+) +/\1 /'
}

install() {  # what the case is
  "$wine" "$installer" /S 2>/dev/null || fail "$1: the installer ended with status $?"
}

# It asks for no administrator rights: its manifest runs it as the user who started it.
grep -aq 'level="asInvoker"' "$installer" || fail "the installer's manifest asks for elevation"
# The program it ships carries no debug information.
debug_sections=$("$objdump" -h "$program" | awk '$2 ~ /^\.debug/ { print $2 }' | tr '\n' ' ')
[ -z "$debug_sections" ] || fail "the shipped orvane.exe has debug sections: $debug_sections"

# --- 1. A first install, on a system without the WebView2 runtime. ----------------------------
install "first install"
for file in orvane.exe WebView2Loader.dll Uninstall.exe install.log; do
  [ -f "$install_dir/$file" ] || fail "first install: $install_dir/$file is missing"
done
cmp -s "$program" "$install_dir/orvane.exe" || fail "the installed orvane.exe is not the one built"
cmp -s "$loader" "$install_dir/WebView2Loader.dll" ||
  fail "the installed WebView2Loader.dll is not the one built"
if [ -f "$shortcut" ]; then
  # The shortcut keeps its target as text (ANSI and UTF-16) beside the shell's item list.
  contains "the Start-menu shortcut's target" "$install_dir_windows\\orvane.exe" \
    "$(strings -a "$shortcut"; strings -a -el "$shortcut")"
else
  fail "no Start-menu shortcut at $shortcut"
fi

key=$(run reg query "$uninstall_key" || true)
expect_equal DisplayName "REG_SZ Orvane" "$(reg_value "$key" DisplayName)"
expect_equal DisplayVersion "REG_SZ $version" "$(reg_value "$key" DisplayVersion)"
expect_equal Publisher "REG_SZ Orvane" "$(reg_value "$key" Publisher)"
expect_equal DisplayIcon "REG_SZ $install_dir_windows\\orvane.exe,0" \
  "$(reg_value "$key" DisplayIcon)"
expect_equal UninstallString "REG_SZ \"$install_dir_windows\\Uninstall.exe\"" \
  "$(reg_value "$key" UninstallString)"
expect_equal QuietUninstallString "REG_SZ \"$install_dir_windows\\Uninstall.exe\" /S" \
  "$(reg_value "$key" QuietUninstallString)"
expect_equal InstallLocation "REG_SZ $install_dir_windows" \
  "$(reg_value "$key" InstallLocation)"
expect_equal NoModify "REG_DWORD 0x1" "$(reg_value "$key" NoModify)"
expect_equal NoRepair "REG_DWORD 0x1" "$(reg_value "$key" NoRepair)"
# EstimatedSize is in KiB: what the install folder holds, give or take a KiB per file.
size=$(reg_value "$key" EstimatedSize)
on_disk=$(du -k --apparent-size -s "$install_dir" | cut -f1)
if [[ "$size" =~ ^REG_DWORD\ 0x([0-9a-f]+)$ ]]; then
  kib=$((16#${BASH_REMATCH[1]}))
  ((kib >= on_disk - 8 && kib <= on_disk + 8)) ||
    fail "EstimatedSize is $kib KiB, the install folder holds $on_disk KiB"
else
  fail "EstimatedSize: expected a REG_DWORD, found [$size]"
fi

# Orvane is offered for tel: and sms: links (Windows keeps the member's choice of app).
progid_key='HKCU\Software\Classes\Orvane.PhoneLink'
capabilities_key='HKCU\Software\Orvane\Capabilities'
registered_key='HKCU\Software\RegisteredApplications'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
approved_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'
command=$(reg_value "$(run reg query "$progid_key\shell\open\command" || true)" '(Default)')
expect_equal "the phone-link command" "REG_SZ \"$install_dir_windows\\orvane.exe\" \"%1\"" "$command"
associations=$(run reg query "$capabilities_key\URLAssociations" || true)
expect_equal "tel: association" "REG_SZ Orvane.PhoneLink" "$(reg_value "$associations" tel)"
expect_equal "sms: association" "REG_SZ Orvane.PhoneLink" "$(reg_value "$associations" sms)"
expect_equal "the registered application" 'REG_SZ Software\Orvane\Capabilities' \
  "$(reg_value "$(run reg query "$registered_key" || true)" Orvane)"
# The command as Windows runs it for a link: the installed program takes a tel: link (and then
# finds no WebView2 runtime under Wine) and refuses anything else with its own line.
link_command() {  # link; prints "status <n> output <first line>"
  local output status=0
  output=$("$wine" "$install_dir_windows\orvane.exe" "$1" 2>&1) || status=$?
  echo "status $status output $(head -n 1 <<<"$output" | tr -d '\r')"
}
expect_equal "a tel: link through the registered command" \
  "status 101 output error while running Orvane desktop companion: the WebView2 runtime is not installed" \
  "$(link_command 'tel:+1-312-555-0142')"
contains "another link through the registered command" "status 101 output orvane: " \
  "$(link_command 'mailto:someone@example.com')"

# --- 2. The WebView2 check, each case installing again over the last install. ---------------
# A start-at-login entry of an older install is moved to the program's place by the next one.
run reg add "$run_key" /v Orvane /t REG_SZ /d '"C:\Old place\orvane.exe" --hidden' /f >/dev/null
missing_note='WebView2 runtime: missing. Orvane shows its windows with it; install it from https://go.microsoft.com/fwlink/p/?LinkId=2124703'
contains "install.log without the runtime" "$missing_note" "$(tr -d '\r' <"$install_dir/install.log")"

check_runtime_case() {  # what, key to set or "", version to set, expected log line
  [ -n "$2" ] && run reg add "$2" /v pv /t REG_SZ /d "$3" /f >/dev/null
  install "$1"
  contains "install.log with $1" "$4" "$(tr -d '\r' <"$install_dir/install.log")"
  [ -n "$2" ] && run reg delete "$2" /f >/dev/null
  return 0
}
check_runtime_case "a removed runtime's version left for the user" "$user_runtime" 0.0.0.0 \
  "$missing_note"
expect_equal "the start-at-login entry after a reinstall" \
  "REG_SZ \"$install_dir_windows\\orvane.exe\" --hidden" \
  "$(reg_value "$(run reg query "$run_key" || true)" Orvane)"
check_runtime_case "the runtime installed for the user" "$user_runtime" 131.0.2903.99 \
  "WebView2 runtime: 131.0.2903.99"
check_runtime_case "the runtime installed machine-wide" "$machine_runtime" 143.0.3650.80 \
  "WebView2 runtime: 143.0.3650.80"

# --- 3. Neither runs while Orvane does: the probe holds the program's lock. --------------------
ready="$WINEPREFIX/probe-ready"
rm -f "$ready"
"$wine" "$probe" example.orvane.desktop - "Z:$ready" >/dev/null 2>&1 &
probe_pid=$!
for ((tick = 0; tick < 600; tick++)); do
  [ -e "$ready" ] && break
  sleep 0.1
done
[ -e "$ready" ] || fail "the instance probe did not start"
log_before=$(stat -c %Y-%s "$install_dir/install.log")
sleep 1.1  # a rewritten log would have another modification time
status=0
"$wine" "$installer" /S 2>/dev/null || status=$?
expect_equal "the installer's status while Orvane runs" 2 "$status"
expect_equal "install.log after the refused install" "$log_before" \
  "$(stat -c %Y-%s "$install_dir/install.log")"
# In place (_?=), so that the status is the uninstaller's own rather than its launcher's.
status=0
"$wine" "$install_dir_windows\Uninstall.exe" /S "_?=$install_dir_windows" 2>/dev/null || status=$?
expect_equal "the uninstaller's status while Orvane runs" 2 "$status"
[ -f "$install_dir/orvane.exe" ] || fail "the refused uninstall removed orvane.exe"
kill "$probe_pid" 2>/dev/null || true
wait "$probe_pid" 2>/dev/null || true

# --- 4. The quiet uninstall that Windows would run, from the registry. ------------------------
# Start at login was switched on, and off once in Explorer: both go with the program.
run reg add "$approved_key" /v Orvane /t REG_BINARY /d 030000000000000000000000 /f >/dev/null
quiet=$(reg_value "$(run reg query "$uninstall_key" || true)" QuietUninstallString)
quiet=${quiet#REG_SZ }
if [[ "$quiet" =~ ^\"([^\"]+)\"\ (.*)$ ]]; then
  read -r -a arguments <<<"${BASH_REMATCH[2]}"
  "$wine" "${BASH_REMATCH[1]}" "${arguments[@]}" 2>/dev/null || fail "the uninstaller ended with status $?"
else
  fail "QuietUninstallString is not a quoted program with arguments: [$quiet]"
fi
# The uninstaller hands over to a copy of itself outside the folder, so that it can delete
# itself; the folder goes last.
for ((tick = 0; tick < 600; tick++)); do
  [ -d "$install_dir" ] || break
  sleep 0.1
done
[ ! -d "$install_dir" ] || fail "the install folder is still there: $(ls -A "$install_dir" | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is still there"
if run reg query "$uninstall_key" >/dev/null; then fail "the Uninstall key is still there"; fi
for key in "$progid_key" 'HKCU\Software\Orvane'; do
  if run reg query "$key" >/dev/null; then fail "$key is still there"; fi
done
for pair in "$registered_key|Orvane" "$run_key|Orvane" "$approved_key|Orvane"; do
  if run reg query "${pair%|*}" /v "${pair#*|}" >/dev/null; then
    fail "the value ${pair#*|} under ${pair%|*} is still there"
  fi
done

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installer: installed, reinstalled 3 times (WebView2 missing, per user, machine-wide), refused while running, and uninstalled silently"
