#!/usr/bin/env bash
# Draws the window on a virtual display and saves its pictures into docs/: the Table List page
# with a table of the sample database, the output pages after Process List (code,
# documentation, diagram) and Save Data's progress; at its first size, maximised on a 1280 x 800
# screen, and on that screen at twice the scale; and the sample database's HTML documentation as
# Chromium draws it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --screenshots
bash scripts/build.sh
mkdir -p docs
# A fixed stamp keeps the pictures the same from run to run.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1709820300}
make_screenshots="./${BUILD_DIR:-build}/tests/make_screenshots"
table=${1:-orders.db}
xvfb-run -a -s "-screen 0 1024x768x24" "$make_screenshots" examples/ "$table" docs/
# A laptop screen: the window maximised, and at twice the scale, where its first size must fit.
xvfb-run -a -s "-screen 0 1280x800x24" "$make_screenshots" examples/ "$table" docs/ window-1280x800-maximised- --maximised
QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 1280x800x24" "$make_screenshots" examples/ "$table" docs/ window-1280x800-scale2-
bash tests/report/html_in_browser_test.sh "$PWD/${BUILD_DIR:-build}/app/orvinel" "$PWD" "$PWD/../shared" \
  "$PWD/docs/documentation-html.png"
