#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang (preset "fuzz", in build-fuzz/) and runs them one after
# the other, each for FUZZ_SECONDS (default 60) or, with FUZZ_RUNS set, for that many executions
# (FUZZ_SECONDS then bounds the time too when given). Only the targets named as arguments run when
# there are any (e.g. scripts/fuzz.sh format sql_map). FUZZ_NICE (default 10) is the niceness the
# fuzzers run at, so that a shared machine stays usable. FUZZ_JOBS (default 1) runs that many
# processes of each target at once on its one corpus folder (each picks up what the others add);
# FUZZ_RUNS is then shared out among them and the table gives their sums.
#
# Seeds and kept findings come from tests/fuzz/corpus/<target>/; new inputs collect in
# build-fuzz/corpus/<target>/, findings in build-fuzz/findings/<target>/, each run's log in
# build-fuzz/fuzz_<target>.log (fuzz_<target>.<job>.log with FUZZ_JOBS). At the end a table gives
# each target's executions, executions per second, new inputs and outcome. Exits 1 when a target
# found something: copy the file into tests/fuzz/corpus/<target>/, where every test run replays it,
# and fix the fault.
# With FUZZ_KEEP=1, a clean run's new inputs that reach code the kept ones do not (edges, not hit
# counts; the fewest inputs that cover them) are added to tests/fuzz/corpus/<target>/ too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --fuzz
cmake --preset fuzz >/dev/null
# The fuzz programs only (the test programs would take long to build with the sanitizers).
mapfile -t programs < <(cmake --build build-fuzz --target help |
  sed -n 's/^\(\.\.\. \)\{0,1\}\(fuzz_[a-z0-9_]*\)\(: .*\)\{0,1\}$/\2/p' | grep -v '^fuzz_replay_tests$' | sort -u)
cmake --build --preset fuzz --target "${programs[@]}"

runs=${FUZZ_RUNS:-}
seconds=${FUZZ_SECONDS:-}
if [[ -z "$runs" && -z "$seconds" ]]; then seconds=60; fi
targets=("$@")
if ((${#targets[@]} == 0)); then
  for program in "${programs[@]}"; do targets+=("${program#fuzz_}"); done
fi

jobs=${FUZZ_JOBS:-1}
limits=()
[[ -n "$runs" ]] && limits+=(-runs="$(((runs + jobs - 1) / jobs))")
[[ -n "$seconds" ]] && limits+=(-max_total_time="$seconds")

# One libFuzzer statistic (-print_final_stats) from a log; "-" when the run ended before printing it.
stat() { sed -n "s/^stat::$1: *//p" "$2" | tail -n 1 | grep . || echo -; }
# A run's executions: its final count, else (cut off) the last count it printed.
executed() {
  local count
  count=$(stat number_of_executed_units "$1")
  if [[ "$count" == - ]]; then count=$(sed -n 's/^#\([0-9]*\).*/\1/p' "$1" | tail -n 1 | grep . || echo -); fi
  echo "$count"
}
# The sum of a column over the jobs' logs; "-" when one of them lacks it.
total() {
  local column=$1 sum=0 value log
  shift
  for log in "$@"; do
    value=$($column "$log")
    [[ "$value" == - ]] && { echo -; return; }
    sum=$((sum + value))
  done
  echo "$sum"
}

status=0
rows=()
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  findings=build-fuzz/findings/$target
  logs=(build-fuzz/fuzz_$target.log)
  if ((jobs > 1)); then mapfile -t logs < <(seq -f "build-fuzz/fuzz_$target.%g.log" "$jobs"); fi
  log=${logs[0]}
  mkdir -p "$corpus" "$findings"
  echo "== $target: ${runs:+$runs runs}${runs:+${seconds:+, }}${seconds:+${seconds}s}, $jobs job(s)"
  pids=()
  for job_log in "${logs[@]}"; do
    nice -n "${FUZZ_NICE:-10}" "build-fuzz/tests/fuzz/fuzz_$target" "${limits[@]}" -print_final_stats=1 \
      -timeout=30 -rss_limit_mb=2048 -artifact_prefix="$findings/" "$corpus" "tests/fuzz/corpus/$target" \
      2>"$job_log" &
    pids+=($!)
  done
  outcome=clean
  for pid in "${pids[@]}"; do
    if ! wait "$pid"; then
      outcome="FINDING in $findings"
      status=1
    fi
  done
  if [[ "$outcome" == clean && "${FUZZ_KEEP:-}" == 1 ]]; then
    nice -n "${FUZZ_NICE:-10}" "build-fuzz/tests/fuzz/fuzz_$target" -set_cover_merge=1 -use_counters=0 \
      "tests/fuzz/corpus/$target" "$corpus" 2>>"$log"
  fi
  rows+=("$(printf '%-16s %12s %10s %8s  %s' "$target" "$(total executed "${logs[@]}")" \
    "$(total "stat average_exec_per_sec" "${logs[@]}")" "$(total "stat new_units_added" "${logs[@]}")" "$outcome")")
  echo "   ${rows[-1]}"
done

echo
printf '%-16s %12s %10s %8s  %s\n' target executions exec/s new outcome
printf '%s\n' "${rows[@]}"
exit $status
