#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window on the bundled sample database; without
# a display it documents the sample database into out/ instead and migrates it into an SQLite
# database file there (table script, then data script, each stopping at the first error), then
# says how many rows each table received.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec ./build/app/orvinel "DBPATH=$PWD/examples/"
fi
mkdir -p out
./build/app/orvinel DBPATH=examples/ DOCFILE=out/examples-doc.txt
echo "Wrote out/examples-doc.txt"
./build/app/orvinel DBPATH=examples/ TARGET=SQLite PROCFILE=out/examples-tables.sql DATAFILE=out/examples-data.sql
rm -f out/examples.sqlite
sqlite3 -bail out/examples.sqlite <out/examples-tables.sql
sqlite3 -bail out/examples.sqlite <out/examples-data.sql
echo "Migrated examples/ into out/examples.sqlite (out/examples-tables.sql, then out/examples-data.sql):"
sqlite3 -batch out/examples.sqlite "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name" |
  while IFS= read -r table; do
    rows=$(sqlite3 -batch out/examples.sqlite "SELECT count(*) FROM \"${table//\"/\"\"}\"")
    printf '  %-12s %s rows\n' "$table" "$rows"
  done
