#!/usr/bin/env bash
# Renders the HTML documentation of the sample database (and of the real-world joins sample when the
# shared folder has it) in headless Chromium and fails on any console message: a refused resource,
# a blocked script, a broken page. With a third argument, the sample's picture is saved there.
#   html_in_browser_test.sh <orvinel binary> <source dir> <shared dir> [picture.png]
# Exit 77 (skipped) without Chromium.
set -euo pipefail
orvinel=$1 source_dir=$2 shared_dir=$3 picture=${4:-}
browser=$(command -v chromium || command -v chromium-browser || true)
if [[ -z $browser ]]; then
  echo "SKIPPED: Chromium is not installed (Debian package chromium)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1709820300 HOME=$work

failed=0
render() {  # name, source folder
  local name=$1 folder=$2
  (cd "$source_dir" && "$orvinel" DBPATH="$folder/" DOCFILE="$work/$name.html") || { echo "FAIL: $name: no HTML"; failed=1; return; }
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --enable-logging=stderr --v=0 \
    --user-data-dir="$work/profile" --window-size=1100,1500 --screenshot="$work/$name.png" \
    "file://$work/$name.html" >"$work/$name.log" 2>&1 || true
  if [[ ! -s $work/$name.png ]]; then
    echo "FAIL: $name: Chromium drew nothing"; cat "$work/$name.log"; failed=1; return
  fi
  if grep -q ":CONSOLE" "$work/$name.log"; then
    echo "FAIL: $name: console messages:"; grep ":CONSOLE" "$work/$name.log"; failed=1; return
  fi
  echo "ok: $name"
}

render examples examples
[[ -n $picture ]] && cp "$work/examples.png" "$picture"
if [[ -d $shared_dir/realworld/paradox/joins ]]; then
  render joins "$shared_dir/realworld/paradox/joins"
else
  echo "note: $shared_dir/realworld/paradox/joins is absent; only the sample database was rendered"
fi
exit $failed
