#!/usr/bin/env bash
# Builds the test suite (RelWithDebInfo) and runs it through CTest, under a virtual display for
# the GUI tests; then the suite under AddressSanitizer and UndefinedBehaviorSanitizer, the
# concurrency tests under ThreadSanitizer and the fuzzers (scripts/test-sanitizers.sh).
#   scripts/test.sh                  everything
#   scripts/test.sh CTEST-ARGS...    only the ordinary build, with these CTest arguments (-L engine, -R Renderer, ...)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh RelWithDebInfo --target ferrovox_suite >/dev/null

(cd build && ../scripts/with-display.sh ctest --output-on-failure -j"$(nproc 2>/dev/null || echo 2)" "$@")

if (($# == 0)); then
    scripts/test-sanitizers.sh all
fi
