#!/usr/bin/env bash
# Builds everything (RelWithDebInfo) and runs the whole test suite through CTest, under a virtual
# display for the GUI tests.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh RelWithDebInfo >/dev/null

cd build
xvfb-run -a ctest --output-on-failure -j"$(nproc 2>/dev/null || echo 2)" "$@"
