#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the core's sources (common/, engine/, report/,
# pascalgen/, sqlgen/, shell/) and their headers. Prints every finding and exits 1 when there is one.
# Uses the compile commands of build/ (or $BUILD_DIR), configuring it first when it has none;
# JOBS (default: the number of processors) clang-tidy processes run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --lint
build_dir=${BUILD_DIR:-build}
if [[ ! -f "$build_dir/compile_commands.json" ]]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -p "$build_dir" -j "${JOBS:-$(nproc)}" -quiet \
  "^$PWD/(common|engine|report|pascalgen|sqlgen|shell)/.*\.cpp\$" >"$log" 2>&1 || status=$?
# Without colours, and without clang-tidy's own command lines and counts of suppressed warnings.
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -v -e '^clang-tidy-[0-9]* ' -e '^[0-9]* warnings\? generated\.$' \
  -e '^Suppressed [0-9]* warnings' -e '^Use -header-filter=' || true
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -cE ': (warning|error): ' || true)
if ((status != 0 || findings != 0)); then
  echo "clang-tidy: $findings finding(s) in the core" >&2
  exit 1
fi
echo "clang-tidy: no findings in the core"
