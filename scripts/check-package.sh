#!/usr/bin/env bash
# Builds the .deb from a built tree (default build/) and checks what Debian checks: the menu
# entry with desktop-file-validate, the manual page rendered without warnings, and the package
# with lintian: it fails on any finding, pedantic ones included, that the package's overrides
# (packaging/orvinel.lintian-overrides, each with its reason) do not cover. The package is left in
# <build dir>/package/. Exits 77 (skipped) when a checker is missing: scripts/install-deps.sh
# installs them.
#   bash scripts/check-package.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${1:-${BUILD_DIR:-build}}")
for tool in lintian desktop-file-validate man dpkg-shlibdeps file cpack; do
  command -v "$tool" >/dev/null || { echo "$tool is missing; run scripts/install-deps.sh"; exit 77; }
done

desktop-file-validate packaging/orvinel.desktop
echo "desktop-file-validate: packaging/orvinel.desktop passes"

man_warnings=$(MANWIDTH=80 man --warnings -l packaging/orvinel.1 2>&1 >/dev/null)
if [[ -n $man_warnings ]]; then
  echo "man --warnings on packaging/orvinel.1:"
  echo "$man_warnings"
  exit 1
fi
echo "man --warnings: packaging/orvinel.1 renders without warnings"

package_dir=$build_dir/package
rm -rf "$package_dir"
cpack --config "$build_dir/CPackConfig.cmake" -B "$package_dir" >/dev/null
deb=$(ls "$package_dir"/orvinel_*.deb)
dpkg-deb --field "$deb" Package Version Depends Recommends
lintian --display-info --pedantic --fail-on error,warning,info,pedantic --tag-display-limit 0 "$deb"
echo "lintian --display-info --pedantic: $(basename "$deb") has no findings but its overrides"
