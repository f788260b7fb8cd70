#!/usr/bin/env bash
# The program as installed and as users start it: from any directory, with the map file found in
# its places, and with a failing SQL target ending the run before anything is written.
#   installed_run_test.sh <source dir> <build dir>
set -uo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
installed=$prefix/bin/orvinel
built=$build_dir/app/orvinel
examples=$source_dir/examples/
for file in "$installed" "$prefix/share/orvinel/SQL Maps.txt" "$prefix/share/man/man1/orvinel.1.gz" \
            "$prefix/share/applications/orvinel.desktop" "$prefix/share/icons/hicolor/scalable/apps/orvinel.svg" \
            "$prefix/share/doc/orvinel/README.md" "$prefix/share/doc/orvinel/examples/orders.db" \
            "$prefix/share/doc/orvinel/copyright" "$prefix/share/bash-completion/completions/orvinel"; do
  [[ -e $file ]] || fail "not installed: ${file#"$prefix"/}"
done
# The installed README's pictures are where its links point.
for picture in $(grep -oE '\(docs/[^)]+\.png\)' "$prefix/share/doc/orvinel/README.md" | tr -d '()'); do
  [[ -s $prefix/share/doc/orvinel/$picture ]] || fail "the installed README links to $picture, which is not installed"
done

# The completion offers the parameters, and after TARGET= the servers of the map file in the
# start-up directory (bash splits the words at "=").
completions() {  # completions <word>... : what the completion offers for the last word
  (cd "$source_dir" && bash -c 'shopt -s extglob; source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
                                _orvinel; printf "%s\n" "${COMPREPLY[@]}"' _ \
     "$prefix/share/bash-completion/completions/orvinel" orvinel "$@")
}
[[ $(completions DOCF | sort | tr '\n' ' ') == "DOCFILE= DOCFORMAT= " ]] ||
  fail "completion of DOCF: $(completions DOCF | tr '\n' ' ')"
[[ $(completions TARGET = S | tr '\n' ' ') == 'SQLite SQL\ Server ' ]] ||
  fail "completion of TARGET=S: $(completions TARGET = S | tr '\n' ' ')"

# Each run: a fresh empty start-up directory, a home without configuration, no display.
run() {  # run <start dir> <program> <words>... ; sets status, output (stderr) in $work/err
  local start=$1 program=$2
  shift 2
  (cd "$start" && env -u XDG_CONFIG_HOME -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" \
     "${run_env[@]}" "$program" "$@") >"$work/out" 2>"$work/err"
  status=$?
}
fresh() { rm -rf "$work/start" "$work/home"; mkdir -p "$work/start" "$work/home"; run_env=(); }
expect() {  # expect <what> <status> [file that must exist | !file that must not]...
  local what=$1 wanted=$2
  shift 2
  [[ $status == "$wanted" ]] || fail "$what: exit status $status, expected $wanted; stderr: $(cat "$work/err")"
  for file in "$@"; do
    if [[ $file == !* ]]; then [[ ! -e ${file#!} ]] || fail "$what: ${file#!} was written"
    else [[ -s $file ]] || fail "$what: $file was not written"; fi
  done
}

# The installed tree from an empty directory gives the same script as the build from the checkout.
fresh
run "$work/start" "$installed" "DBPATH=$examples" TARGET=PostgreSQL PROCFILE=installed.sql
expect "installed tree, PostgreSQL" 0 "$work/start/installed.sql"
(cd "$source_dir" && env -u XDG_CONFIG_HOME HOME="$work/home" "$built" "DBPATH=$examples" TARGET=PostgreSQL \
   "PROCFILE=$work/checkout.sql" 2>"$work/err") || fail "checkout run: $(cat "$work/err")"
cmp -s "$work/start/installed.sql" "$work/checkout.sql" || fail "installed and checkout scripts differ"
grep -q 'CREATE TABLE' "$work/checkout.sql" || fail "the checkout script holds no CREATE TABLE"

# A map file of its own in each place, told apart by the comment mark of its one server.
write_map() {  # write_map <directory> <mark>
  mkdir -p "$1"
  printf '[Servers]\r\n1=Mark\r\nEND\r\n[Mark]\r\nStartComment~--%s\r\nCreateTable~CREATE TABLE %%s (\r\nEOL~;\r\n{FieldTypes}\r\nftInteger~INTEGER~~\r\nEND\r\n' "$2" >"$1/SQL Maps.txt"
}
used_mark() { head -c 200 "$work/start/s.sql" | grep -o -- '--[a-z]*' | head -1; }

fresh
write_map "$work/start" startup
write_map "$work/home/.config/orvinel" homeconfig
run "$work/start" "$installed" "DBPATH=$examples" TARGET=Mark PROCFILE=s.sql
expect "start-up directory first" 0 "$work/start/s.sql"
[[ $(used_mark) == --startup ]] || fail "start-up directory first: used $(used_mark)"

fresh
write_map "$work/home/.config/orvinel" homeconfig
run "$work/start" "$installed" "DBPATH=$examples" TARGET=Mark PROCFILE=s.sql
expect "~/.config/orvinel" 0 "$work/start/s.sql"
[[ $(used_mark) == --homeconfig ]] || fail "~/.config/orvinel: used $(used_mark)"

fresh
write_map "$work/home/.config/orvinel" homeconfig
write_map "$work/xdg/orvinel" xdg
run_env=(XDG_CONFIG_HOME="$work/xdg")
run "$work/start" "$installed" "DBPATH=$examples" TARGET=Mark PROCFILE=s.sql
expect "\$XDG_CONFIG_HOME/orvinel" 0 "$work/start/s.sql"
[[ $(used_mark) == --xdg ]] || fail "\$XDG_CONFIG_HOME/orvinel: used $(used_mark)"

# The first map file found serves the whole run: its missing section is not looked up elsewhere.
fresh
write_map "$work/start" startup
run "$work/start" "$installed" "DBPATH=$examples" TARGET=PostgreSQL PROCFILE=s.sql
expect "missing section" 1 "!$work/start/s.sql"
grep -q "PostgreSQL" "$work/err" && grep -qF "$work/start/SQL Maps.txt" "$work/err" ||
  fail "missing section: the message names neither server nor map file: $(cat "$work/err")"

# No map file anywhere (the build tree has no installed data folder).
fresh
run "$work/start" "$built" "DBPATH=$examples" TARGET=PostgreSQL PROCFILE=s.sql DOCFILE=d.txt
expect "missing map file" 1 "!$work/start/s.sql" "!$work/start/d.txt"
grep -q "PostgreSQL" "$work/err" && grep -qF "$work/start/SQL Maps.txt" "$work/err" ||
  fail "missing map file: the message names neither server nor map file: $(cat "$work/err")"
[[ -z $(ls -A "$work/start") ]] || fail "missing map file: the start-up directory is not empty: $(ls -A "$work/start")"

# A display does not turn an unattended run into a window that waits: with a display that cannot
# be reached, the run still ends with its own message and status.
fresh
run_env=(DISPLAY=:987)
run "$work/start" "$installed" "DBPATH=$examples" TARGET=NoSuchServer PROCFILE=s.sql
expect "unattended run with a display" 1 "!$work/start/s.sql"
grep -q "NoSuchServer" "$work/err" || fail "unattended run with a display: $(cat "$work/err")"

# --help and --version answer and end with 0; a parameter that names nothing is status 2.
fresh
run "$work/start" "$installed" --help
expect "--help" 0
grep -q "Exit status" "$work/out" && grep -qF "$prefix/share/orvinel/" "$work/out" ||
  fail "--help lacks the exit statuses or the installed map file place"
run "$work/start" "$installed" --version
expect "--version" 0
grep -q "^orvinel [0-9]" "$work/out" || fail "--version printed: $(cat "$work/out")"
# Each way the help gives for status 2.
unusable=(
  "unknown parameter|DBPATH=$examples NOSUCH=1 DOCFILE=d.txt"
  "unknown documentation format|DBPATH=$examples DOCFORMAT=PDF DOCFILE=d.txt"
  "data file with the PARADOX target|DBPATH=$examples DATAFILE=d.txt"
  "verification script without its data script|DBPATH=$examples TARGET=PostgreSQL PROCFILE=t.sql VERIFYFILE=v.sql"
  "an output file that is a source file|DBPATH=$examples DOCFILE=${examples}orders.db"
  "no output file without a display|DBPATH=$examples"
  "no source without a display|DOCFILE=d.txt"
)
for case in "${unusable[@]}"; do
  read -ra words <<<"${case#*|}"
  run "$work/start" "$installed" "${words[@]}"
  expect "${case%%|*}" 2 "!$work/start/d.txt"
done
run "$work/start" "$installed" "DBPATH=$examples" DOCFILE=d.html
expect "HTML documentation" 0 "$work/start/d.html"

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "all installed-tree checks passed"
