#!/usr/bin/env bash
# Builds everything (RelWithDebInfo) and runs the whole test suite through CTest, under a virtual
# display for the GUI tests; then the suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the fuzzers (scripts/test-sanitizers.sh).
#   scripts/test.sh                  everything
#   scripts/test.sh CTEST-ARGS...    only the ordinary build, with these CTest arguments (-L engine, -R Renderer, ...)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh RelWithDebInfo >/dev/null

(cd build && xvfb-run -a ctest --output-on-failure -j"$(nproc 2>/dev/null || echo 2)" "$@")

if (($# == 0)); then
    scripts/test-sanitizers.sh all
fi
