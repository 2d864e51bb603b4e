#!/usr/bin/env bash
# Prints size, speed, memory and idle figures for the web client and the desktop host, then the
# figures that have goals beside those goals. Figures only: nothing here passes or fails.
#   BENCH_IDLE_SECONDS=60 make bench     a shorter stretch of the host hidden in the tray
set -uo pipefail
cd "$(dirname "$0")/.."
BENCH_FIGURES=$(mktemp)
export BENCH_FIGURES
trap 'rm -f "$BENCH_FIGURES"' EXIT

echo "== web client"
node scripts/bench-web.mjs
if [ -x scripts/bench-host.sh ] || [ -f scripts/bench-host.sh ]; then
  echo "== desktop host"
  bash scripts/bench-host.sh
fi
if [ -f scripts/bench-flood.sh ]; then
  echo "== desktop host under a flood"
  bash scripts/bench-flood.sh
fi
echo "== desktop host hidden in the tray for ${BENCH_IDLE_SECONDS:-600} s (BENCH_IDLE_SECONDS sets it)"
bash scripts/bench-idle.sh
echo "== a simulated day of the web client"
node scripts/bench-day.mjs

echo "== against the goals (ratio: the figure over its base)"
awk '
  { figure[$1] = $2 }
  function row(name, now, unit, goal, base, baseName) {
    if (now == "") { printf "%-52s %s\n", name, "not measured"; return }
    ratio = base > 0 ? sprintf("%.2f of %s", now / base, baseName) : ""
    met = (base > 0 ? now / base : now) <= goal ? "met" : "NOT met"
    printf "%-52s %9s %-3s  goal %-14s %-26s %s\n", name, now, unit, goalText[name], ratio, met
  }
  END {
    goalText["framed /contacts in the preview, median"] = "<= 450 ms"
    goalText["app.js brotli"] = "<= 154,579 B"
    goalText["app.css brotli"] = "<= 9,306 B"
    goalText["host PSS / Chromium --app PSS"] = "<= 0.50"
    goalText["host cold start to first paint / Chromium"] = "<= 0.70"
    goalText["make run with nothing changed, to the window"] = "<= 3000 ms"
    goalText["host hidden in the tray, CPU of one core"] = "< 0.1 %"
    goalText["day: JS heap growth, call 10 to the last"] = "< 10 %"
    goalText["day: event listeners left per call"] = "0"
    goalText["day: live timers left per call"] = "0"
    goalText["day: DOM nodes left per call"] = "0"
    row("framed /contacts in the preview, median", figure["framed-ms"], "ms", 450, 0)
    row("app.js brotli", figure["app.js-brotli"], "B", 0.75, 206105, "206,105 anchor")
    row("app.css brotli", figure["app.css-brotli"], "B", 1.00, 9306, "9,306 anchor")
    if (figure["chromium-pss-kib"] > 0) {
      row("host PSS / Chromium --app PSS", figure["host-pss-kib"], "KiB", 0.50, figure["chromium-pss-kib"], "Chromium")
      row("host cold start to first paint / Chromium", figure["host-paint-ms"], "ms", 0.70, figure["chromium-paint-ms"], "Chromium")
    }
    row("make run with nothing changed, to the window", figure["run-ms"], "ms", 3000, 0)
    row("host hidden in the tray, CPU of one core", figure["idle-cpu-pct"], "%", 0.0999, 0)
    row("day: JS heap growth, call 10 to the last", figure["day-heap-growth-pct"], "%", 9.99, 0)
    row("day: event listeners left per call", figure["day-listeners-per-call"], "", 0, 0)
    row("day: live timers left per call", figure["day-timers-per-call"], "", 0, 0)
    row("day: DOM nodes left per call", figure["day-nodes-per-call"], "", 0, 0)
    if (figure["bare-pss-kib"] > 0)
      printf "%-52s %.2f of PSS, %.2f of the cold start (no goal: the least this engine costs)\n",
        "host / bare Qt WebEngine window", figure["host-pss-kib"] / figure["bare-pss-kib"],
        figure["host-paint-ms"] / figure["bare-paint-ms"]
  }
' "$BENCH_FIGURES"
