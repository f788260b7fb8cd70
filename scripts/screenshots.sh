#!/usr/bin/env bash
# Draws the window on a virtual display with a window manager and saves its pictures into docs/:
# the Table List page with a table of the sample database, the output pages after Process List
# (code, documentation, diagram), Save Data's progress and Process List's over 5,000 tables; at
# its first size, maximised on a 1280 x 800 screen, and on that screen at twice the scale; and
# the sample database's HTML documentation as Chromium draws it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --screenshots
bash scripts/build.sh
mkdir -p docs
# A fixed stamp keeps the pictures the same from run to run.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1709820300}
make_screenshots="./${BUILD_DIR:-build}/tests/make_screenshots"
table=${1:-orders.db}
# A folder of 5,000 tables, for Process List pictured part way and its memory afterwards.
big=$(mktemp -d)
trap 'rm -rf "$big"' EXIT
"./${BUILD_DIR:-build}/bench/orvinel_bench_folder" --write Paradox 5000 "$big" >/dev/null
# Each run gets its own display with a window manager, so that the pictures show the window as a
# user sees it: framed, placed and sized by the manager.
with_window_manager='openbox >/dev/null 2>&1 & manager=$!; sleep 1; "$@"; status=$?; kill $manager; exit $status'
xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$with_window_manager" _ "$make_screenshots" examples/ "$table" docs/
# A laptop screen at its first size (with Process List of the big folder), maximised, and at twice
# the scale, where every button must stay whole.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c "$with_window_manager" _ "$make_screenshots" examples/ "$table" docs/ \
  window-1280x800- "--big=$big"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c "$with_window_manager" _ "$make_screenshots" examples/ "$table" docs/ \
  window-1280x800-maximised- --maximised
QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 1280x800x24" bash -c "$with_window_manager" _ "$make_screenshots" examples/ \
  "$table" docs/ window-1280x800-scale2-
bash tests/report/html_in_browser_test.sh "$PWD/${BUILD_DIR:-build}/app/orvinel" "$PWD" "$PWD/../shared" \
  "$PWD/docs/documentation-html.png"
