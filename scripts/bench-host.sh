#!/usr/bin/env bash
# Desktop host figures for `make bench`: the host's cold start to the first paint of its main
# page, and the memory (PSS) of all its processes (the program, Qt WebEngine's zygotes and
# renderer, any GPU or utility process), beside a bare Qt WebEngine window on the same page (the
# least this engine can cost: tools/bare_webengine_probe.cpp) and Chromium's --app window (all
# its processes, its crash handlers included), measured in the same run. Figures only.
#   bash scripts/bench-host.sh [runs]      (needs `make host`)
set -euo pipefail
cd "$(dirname "$0")/.."

probe=${BUILD:-build}/host/orvane_bench_probe
bare=${BUILD:-build}/host/orvane_bare_webengine_probe
runs=${1:-5}
# Figures go to descriptor 3 and complaints to 4: inside a private session, 1 and 2 carry the
# chatter of the session's services.
[ -n "${ORVANE_BENCH_DISPLAY:-}" ] || exec 3>&1 4>&2
fail() {
  echo "bench-host: $*" >&4
  exit 1
}
if [ ! -x "$probe" ] || [ ! -x "$bare" ] || [ ! -f web/dist/index.html ]; then fail "build the host first (make host)"; fi
# Both programs need a display and a session bus: bring private ones when there is no display.
if [ -z "${DISPLAY:-}" ] && [ -z "${ORVANE_BENCH_DISPLAY:-}" ]; then
  exec env ORVANE_BENCH_DISPLAY=1 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$0" "$@" 3>&1 4>&2 >/dev/null 2>&1
fi
export NO_AT_BRIDGE=1
# Chromium's sandbox cannot start for root (members never run the program as root): as root,
# all three programs run without it, Chromium with --no-sandbox.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

now_ms() { date +%s%3N; }

# Waits up to 30 s for a line starting with $2 in file $1; prints the rest of the line.
await_line() {
  local deadline=$(($(now_ms) + 30000))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    local line
    line=$(grep -m1 "^$2 " "$1" 2>/dev/null || true)
    if [ -n "$line" ]; then
      echo "${line#"$2 "}"
      return 0
    fi
    sleep 0.02
  done
  return 1
}

# "<rss KiB> <pss KiB> <count>" summed over a program's processes: the one started, its
# descendants, and any process carrying the run's tag $2 in its environment. The tag finds the
# processes that detach from the tree (Chromium's crash handlers are re-parented to init) and that
# belong to the program all the same.
tree_memory() {
  local pids=("$1") i=0
  while [ $i -lt ${#pids[@]} ]; do
    for child in $(ps -o pid= --ppid "${pids[$i]}" 2>/dev/null); do pids+=("$child"); done
    i=$((i + 1))
  done
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    if tr '\0' '\n' <"$environ" 2>/dev/null | grep -qx "ORVANE_BENCH_TAG=$2"; then pids+=("$pid"); fi
  done
  mapfile -t pids < <(printf '%s\n' "${pids[@]}" | sort -un)
  printf '%s\n' "${pids[@]}" >"$work/last.pids"
  local rss=0 pss=0 value
  for pid in "${pids[@]}"; do
    value=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    rss=$((rss + ${value:-0}))
    value=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || true)
    pss=$((pss + ${value:-0}))
  done
  echo "$rss $pss ${#pids[@]}"
}

# The processes the last tree_memory call counted (still running), by kind: "program 1, zygote 2, renderer 1".
process_kinds() {
  local pid kind
  for pid in $(cat "$work/last.pids"); do
    # Processes that the zygote forks rewrite their command line as one line with spaces.
    kind=$(tr '\0 ' '\n\n' <"/proc/$pid/cmdline" 2>/dev/null | sed -n 's/^--type=//p' | head -1)
    if [ -z "$kind" ] && tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -1 | grep -q crashpad; then
      kind=crashpad-handler
    fi
    echo "${kind:-program}"
  done | sort | uniq -c | awk '{ printf "%s%s %d", (NR > 1 ? ", " : ""), $2, $1 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)) }'; }

stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# The same build of the client, for Chromium, on loopback.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory web/dist >"$work/server.log" 2>&1 &
server=$!
port=$(await_line "$work/server.log" "Serving HTTP on 127.0.0.1 port" | awk '{print $1}')
url="http://127.0.0.1:$port/"

for i in $(seq "$runs"); do
  # The host, cold: a fresh process and fresh storage.
  tag="host-$$-$i"
  start=$(now_ms)
  mkfifo "$work/host-$i.in"
  ORVANE_BENCH_TAG=$tag XDG_DATA_HOME="$work/host-$i/data" XDG_CACHE_HOME="$work/host-$i/cache" \
    "$probe" <"$work/host-$i.in" >"$work/host-$i.out" 2>/dev/null &
  pid=$!
  exec 5>"$work/host-$i.in"
  painted=$(await_line "$work/host-$i.out" first-paint) || fail "the host did not paint"
  sleep 1
  read -r rss pss count < <(tree_memory "$pid" "$tag")
  [ "$i" -gt 1 ] || process_kinds >"$work/host.kinds"
  echo "$((painted - start)) $rss $pss $count" >>"$work/host.runs"
  # After the day's first call the call-control window stays, hidden, with its page: the main
  # page publishes a call and then its end, as the voice publisher does.
  snapshot='{id: "call-1", direction: "incoming", remoteNumber: "+13125550142", status: "incoming", statusLabel: "Incoming", muted: false, startedAt: null, originRoute: "/dialer", alwaysOnTop: false}'
  echo "eval await window.__ORVANE_IPC__.invoke('call_surface_update', {snapshot: $snapshot}); return true" >&5
  await_line "$work/host-$i.out" result >/dev/null || fail "the host's main page could not publish a call"
  sleep 3
  echo "eval await window.__ORVANE_IPC__.invoke('call_surface_update', {snapshot: null}); return true" >&5
  sleep 2
  read -r rss pss count < <(tree_memory "$pid" "$tag")
  [ "$i" -gt 1 ] || process_kinds >"$work/host-call.kinds"
  echo "0 $rss $pss $count" >>"$work/host-call.runs"
  exec 5>&-
  stop "$pid"

  # The bare Qt WebEngine window on the same page as Chromium's, cold as well.
  tag="bare-$$-$i"
  start=$(now_ms)
  ORVANE_BENCH_TAG=$tag XDG_DATA_HOME="$work/bare-$i/data" XDG_CACHE_HOME="$work/bare-$i/cache" \
    "$bare" "$url" >"$work/bare-$i.out" 2>/dev/null &
  pid=$!
  painted=$(await_line "$work/bare-$i.out" first-paint) || fail "the bare Qt WebEngine window did not paint"
  sleep 1
  read -r rss pss count < <(tree_memory "$pid" "$tag")
  [ "$i" -gt 1 ] || process_kinds >"$work/bare.kinds"
  stop "$pid"
  echo "$((painted - start)) $rss $pss $count" >>"$work/bare.runs"

  # Chromium's --app window on the same page, cold as well.
  profile="$work/chromium-$i"
  tag="chromium-$$-$i"
  start=$(now_ms)
  ORVANE_BENCH_TAG=$tag /usr/bin/chromium --app="$url" --user-data-dir="$profile" --remote-debugging-port=0 --window-size=460,760 \
    --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync >/dev/null 2>&1 &
  pid=$!
  deadline=$(($(now_ms) + 30000))
  until [ -s "$profile/DevToolsActivePort" ] || [ "$(now_ms)" -gt "$deadline" ]; do sleep 0.02; done
  devtools=$(head -1 "$profile/DevToolsActivePort")
  painted=$(cd web && node --input-type=module -e "
    import { createRequire } from 'node:module'
    const { chromium } = createRequire(process.cwd() + '/package.json')('playwright-core')
    const browser = await chromium.connectOverCDP('http://127.0.0.1:$devtools')
    const deadline = Date.now() + 30000
    let page
    while (!page && Date.now() < deadline) {
      page = browser.contexts().flatMap((c) => c.pages()).find((p) => p.url().startsWith('$url'))
      if (!page) await new Promise((r) => setTimeout(r, 20))
    }
    await page.waitForFunction(() => performance.getEntriesByName('first-contentful-paint').length > 0)
    console.log(Math.round(await page.evaluate(() =>
      performance.timeOrigin + performance.getEntriesByName('first-contentful-paint')[0].startTime)))
    process.exit(0)
  ")
  sleep 1
  read -r rss pss count < <(tree_memory "$pid" "$tag")
  [ "$i" -gt 1 ] || process_kinds >"$work/chromium.kinds"
  stop "$pid"
  echo "$((painted - start)) $rss $pss $count" >>"$work/chromium.runs"
done

report() {
  local name=$1 file=$2
  local paint rss pss count
  paint=$(awk '{print $1}' "$file" | median)
  rss=$(awk '{print $2}' "$file" | median)
  pss=$(awk '{print $3}' "$file" | median)
  count=$(awk '{print $4}' "$file" | median)
  awk -v name="$name" -v paint="$paint" -v count="$count" -v rss="$rss" -v pss="$pss" 'BEGIN {
    printf "host: %-30s cold start to first paint %5d ms; memory of its %d processes: RSS %6.1f MiB, PSS %6.1f MiB\n",
      name, paint, count, rss / 1024, pss / 1024 }' >&3
  echo "host: $(printf '%-30s' '') its processes: $(cat "${file%.runs}.kinds")" >&3
  record "$3-paint-ms" "$paint"
  record "$3-pss-kib" "$pss"
}
report_memory() {
  local name=$1 file=$2 rss pss count
  rss=$(awk '{print $2}' "$file" | median)
  pss=$(awk '{print $3}' "$file" | median)
  count=$(awk '{print $4}' "$file" | median)
  awk -v name="$name" -v count="$count" -v rss="$rss" -v pss="$pss" 'BEGIN {
    printf "host: %-30s (call-control window made, hidden again): memory of its %d processes: RSS %6.1f MiB, PSS %6.1f MiB\n",
      name, count, rss / 1024, pss / 1024 }' >&3
  echo "host: $(printf '%-30s' '') its processes: $(cat "${file%.runs}.kinds")" >&3
  record "$3-pss-kib" "$pss"
}
# `make bench` collects the figures it sets beside their goals from this file, one "name value" a line.
record() {
  if [ -n "${BENCH_FIGURES:-}" ]; then echo "$1 $2" >>"$BENCH_FIGURES"; fi
}
echo "host: the same page (the packaged client's /) in all three; medians of $runs cold starts each" >&3
report "Orvane (Qt WebEngine)" "$work/host.runs" host
report_memory "  the same, after a first call" "$work/host-call.runs" host-call
report "bare Qt WebEngine window" "$work/bare.runs" bare
report "Chromium --app window" "$work/chromium.runs" chromium

# `make run` with nothing changed since the last build, until the main window is on screen.
run_to_window() {
  local start shown pid deadline
  start=$(now_ms)
  make --no-print-directory run BUILD="${BUILD:-build}" >"$work/run.log" 2>&1 &
  pid=$!
  deadline=$((start + 60000))
  until xwininfo -name Orvane 2>/dev/null | grep -q IsViewable; do
    if [ "$(now_ms)" -gt "$deadline" ] || ! kill -0 "$pid" 2>/dev/null; then return 1; fi
    sleep 0.02
  done
  shown=$(now_ms)
  # make runs the host as its child (run.sh replaces itself with it).
  for child in $(ps -o pid= --ppid "$pid"); do stop "$child"; done
  stop "$pid"
  echo $((shown - start))
}
run_ms=$(run_to_window) || fail "make run did not open the window (see its output: make run)"
echo "host: make run with nothing changed, to the main window on screen: $run_ms ms" >&3
record run-ms "$run_ms"
