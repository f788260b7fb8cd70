#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds the quick suites with
# AddressSanitizer and UndefinedBehaviorSanitizer (preset asan, in build-asan/) and runs them there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"$(nproc)"

cmake --preset asan >/dev/null
cmake --build --preset asan --target unit_tests -j"$(nproc)"
ctest --preset asan -L '^unit$' -j"$(nproc)"
