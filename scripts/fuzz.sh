#!/usr/bin/env bash
# Fuzzes the host's parsers of outside input with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), each for a bounded number of inputs and time, then the web
# client's readers with their seeded generators. Prints, per target, the inputs tried and what
# went wrong; exits non-zero when any target crashed, hung or drew a sanitizer report.
#   scripts/fuzz.sh            a million inputs per host target (at most FUZZ_MAX_TIME s each),
#                              FUZZ_CLIENT_RUNS (30 000) per client generator
#   scripts/fuzz.sh --smoke    a short run of each host target, for the test suite
# FUZZ_BUILD: where the fuzz build lives (default build/fuzz).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

smoke=0
[ "${1:-}" = "--smoke" ] && smoke=1
runs=${FUZZ_RUNS:-$([ $smoke = 1 ] && echo 20000 || echo 1000000)}
max_time=${FUZZ_MAX_TIME:-$([ $smoke = 1 ] && echo 120 || echo 900)}
build=${FUZZ_BUILD:-$root/build/fuzz}
targets=(ipc_message snapshot redirects asset_path url_scope phone_link)

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is missing (bash scripts/deps.sh installs it)" >&2
  exit 1
fi
generator=$(command -v ninja >/dev/null && echo "-G Ninja")
if [ ! -f "$build/CMakeCache.txt" ]; then
  # shellcheck disable=SC2086
  CXX=clang++ cmake -S host/fuzz -B "$build" $generator >/dev/null || exit 1
fi
cmake --build "$build" -j "${JOBS:-2}" >/dev/null || {
  echo "fuzz: building the fuzz targets failed" >&2
  cmake --build "$build" -j 1 2>&1 | tail -40 >&2
  exit 1
}

# Allocation stacks are not recorded and the freed-memory quarantine is smaller: recording a
# stack on every allocation cost three quarters of the fuzzing time. A crash input replays with
# the full options: ASAN_OPTIONS= build/fuzz/fuzz_<target> <input>.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0:quarantine_size_mb=16}

failed=0
printf '%-22s %12s %8s  %s\n' "host target" "inputs" "seconds" "result"
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target/
  log=$build/$target.log
  mkdir -p "$corpus" "$artifacts"
  # The working corpus first: libFuzzer adds what it finds there, never to the seeds.
  "$build/fuzz_$target" "$corpus" "host/fuzz/seeds/$target" \
    -runs="$runs" -max_total_time="$max_time" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" -print_final_stats=1 >"$log" 2>&1
  status=$?
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  seconds=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  if [ $status -eq 0 ]; then
    result="no crash"
    if [ "${inputs:-0}" -lt "$runs" ]; then result="no crash (stopped by the ${max_time} s limit)"; fi
  else
    failed=1
    what=$(grep -m1 -E 'ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error|SUMMARY' "$log")
    artifact=$(sed -n 's/.*Test unit written to \(.*\)/\1/p' "$log" | tail -1)
    result="CRASH: ${what:-exit status $status} (input: ${artifact:-none}; log: $log)"
  fi
  printf '%-22s %12s %8s  %s\n' "$target" "${inputs:-?}" "${seconds:-?}" "$result"
done

if [ $smoke = 0 ]; then
  runs_client=${FUZZ_CLIENT_RUNS:-30000}
  echo "== web client readers (seeded generators, $runs_client inputs each)"
  (cd web && ORVANE_FUZZ_RUNS=$runs_client npx vitest run core/fuzz) || failed=1
fi
exit $failed
