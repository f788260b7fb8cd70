#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests, the servers under test and the package
# checks need.
# Runs as root; installs only what is missing. With --fuzz it adds Clang and its libFuzzer and
# sanitizer runtimes for scripts/fuzz.sh; with --screenshots the virtual display that
# scripts/screenshots.sh draws the window on; with --lint clang-tidy for scripts/lint.sh and
# clang-format for the layout in .clang-format.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev
  mdbtools-dev
  qt6-base-dev qt6-svg-dev
  libgraphviz-dev cmark-gfm chromium  # the relationship diagram's layout; the documentation's checks
  fp-compiler fp-units-fcl
  fonts-liberation2
  sqlite3 postgresql mariadb-server mariadb-client firebird3.0-server firebird3.0-utils
  dpkg-dev file lintian desktop-file-utils man-db  # scripts/check-package.sh: the .deb and its checks
  pgdbf  # the converter bench/ compares the record reader with
)
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-14-dev)
fi
if [[ "${1:-}" == "--screenshots" ]]; then
  packages+=(xvfb xauth openbox)
fi
if [[ "${1:-}" == "--lint" ]]; then
  packages+=(clang-tidy clang-format)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
