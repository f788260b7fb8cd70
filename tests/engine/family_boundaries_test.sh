#!/usr/bin/env bash
# family_boundaries_test.sh SOURCE_DIR
# The source families stay behind the driver interface: outside engine/<family>/ and the registry
# (engine/drivers.*), no product code includes a family's header, names one of its types or
# spells one of its file extensions; and only a family's own tests (tests/engine/<family>/, its
# fuzz targets) include its headers. The generators (report/, pascalgen/, sqlgen/) read the engine
# through the structure snapshot and the record reader only. Benchmarks time particular readers
# and are not checked.
# Prints each offending line and fails when there is one.
set -u
cd "$1" || exit 2

families='paradox|dbase|ascii|access'
# Tables, their companions and database files. ".txt" is also the documentation's own output, so
# for it only the bare extension literal counts (as a comparison with a file's extension writes it).
extensions='db|px|val|mb|tv|fam|[xy][0-9a-f]{2}|[xy]g[0-9a-f]|dbf|mdx|cdx|ndx|dbt|fpt|smt|cpg|sch|mdb|accdb'
pattern_literal="\"[^\"]*\\*\\.($extensions)\\b[^\"]*\"|\"\\.($extensions|txt)\""
family_header="#include \"engine/($families)/"
family_type="\\b(Paradox|Dbase|Dbf|Ascii|Access|Mdx|Cdx|Sch)[A-Z][A-Za-z0-9_]*|\\baccess::"

mapfile -t files < <(find engine shell app report pascalgen sqlgen common \
  \( -name '*.h' -o -name '*.cpp' \) -not -path 'engine/drivers.*' | grep -vE "^engine/($families)/" | sort)

mapfile -t tests < <(find tests \( -name '*.h' -o -name '*.cpp' \) | grep -vE "^tests/(engine/($families)|fuzz)/" | sort)

found=0
grep -nHE "$family_header" "${tests[@]}" && found=1
grep -nHE "$family_header" "${files[@]}" && found=1
grep -nHiE "$pattern_literal" "${files[@]}" && found=1
grep -nHE "$family_type" "${files[@]}" && found=1
if [ "$found" -ne 0 ]; then
  echo "Source families are to be reached through the registry (engine/drivers.h) only." >&2
  exit 1
fi
# What the snapshot and the record reader include comes with them.
generator_headers='database_snapshot|record_reader|field_types|dbi_types|dbi_errors'
if grep -rnHE '#include "engine/' report pascalgen sqlgen | grep -vE "#include \"engine/($generator_headers)\.h\""; then
  echo "The generators read the engine through engine/database_snapshot.h and engine/record_reader.h only." >&2
  exit 1
fi
echo "checked ${#files[@]} product files and ${#tests[@]} test files"
