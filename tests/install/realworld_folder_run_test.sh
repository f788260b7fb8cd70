#!/usr/bin/env bash
# A real folder of dBASE and FoxPro tables, some of which lost their production index when they
# were copied: the unattended run documents every table and names each missing index on
# standard error. Skipped (77) when the shared samples are absent.
#   realworld_folder_run_test.sh <program> <shared dir>
set -uo pipefail
program=$(realpath "$1")
folder=$(realpath -m "$2")/realworld/dbase/ruby-dbf
[[ -d $folder ]] || { echo "no samples at $folder"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "DBPATH=$folder/" DOCFILE=doc.txt \
   2>"$work/err")
status=$?
[[ $status == 0 ]] || fail "exit status $status; stderr: $(cat "$work/err")"
for table in "$folder"/*; do
  name=$(basename "$table")
  [[ ${name,,} == *.dbf ]] || continue
  grep -qF "$name" "$work/doc.txt" || fail "$name is not documented"
  # A header whose table flags (byte 28) say "production index", with no .MDX or .CDX beside it.
  flags=$(od -An -tu1 -j28 -N1 "$table" | tr -d ' ')
  version=$(od -An -tu1 -j0 -N1 "$table" | tr -d ' ')
  base=${name%.*}
  if ((version != 2 && (flags & 1))) && ! ls "$folder" | grep -qiE "^${base}\.(mdx|cdx)$"; then
    grep -qE "Production index $folder/$base\.(MDX|CDX) is missing" "$work/err" ||
      fail "stderr does not name the missing index of $name: $(cat "$work/err")"
    missing=$((${missing:-0} + 1))
  fi
done
echo "documented $(grep -c '' "$work/doc.txt") lines; ${missing:-0} missing production indexes named"
((failures == 0)) || exit 1
