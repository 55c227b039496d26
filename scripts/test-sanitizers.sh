#!/usr/bin/env bash
# The suite again under sanitizers, each configuration in its own build folder:
#   asan  build-asan/: AddressSanitizer + UndefinedBehaviorSanitizer (gcc), every test program that
#         can run under them; jalv's tests are left out (jalv is not instrumented and cannot load
#         an instrumented plug-in), as are the real-time test and the tool runs that the
#         configuration does not build (see tests/CMakeLists.txt).
#   tsan  build-tsan/: ThreadSanitizer over the plug-in's code, JUCE and the two concurrency tests:
#         the meter feed read while audio and automation run, and the editor opened and closed
#         fifty times while they run.
#   fuzz  build-fuzz/: the libFuzzer targets (clang) for saved state, presets.json and .tapepatch,
#         each run over its seeds and a bounded number of new inputs.
#   scripts/test-sanitizers.sh [asan|tsan|fuzz|all] [ctest arguments for asan and fuzz...]
# Any report in our code fails the run; reports inside JUCE or system libraries that are not ours
# to fix are listed, one reason each, in tests/sanitizers/*.supp.
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-all}
shift || true
case "$what" in asan|tsan|fuzz|all) ;; *) echo "test-sanitizers: unknown configuration '$what'" >&2; exit 2 ;; esac

scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
supp=$PWD/tests/sanitizers

if [[ $what == asan || $what == all ]]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERROVOX_SANITIZE=address,undefined \
        -DFERROVOX_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build build-asan -j"$jobs" --target ferrovox_suite >/dev/null
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=67:strict_string_checks=1:detect_stack_use_after_return=0"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
    (cd build-asan && ../scripts/with-display.sh ctest --output-on-failure -j"$jobs" -E '^Jalv\.' "$@")
fi

if [[ $what == tsan || $what == all ]]; then
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERROVOX_SANITIZE=thread \
        -DFERROVOX_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build build-tsan -j"$jobs" --target ferrovox_suite >/dev/null
    (cd build-tsan && TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1" \
        ../scripts/with-display.sh ctest --output-on-failure -j"$jobs" -L tsan)
fi

if [[ $what == fuzz || $what == all ]]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DFERROVOX_BUILD_TESTS=OFF -DFERROVOX_BUILD_BENCHMARKS=OFF \
        -DFERROVOX_BUILD_FUZZERS=ON >/dev/null
    cmake --build build-fuzz -j"$jobs" --target ferrovox_fuzz_state ferrovox_fuzz_presets_file ferrovox_fuzz_tapepatch >/dev/null
    (cd build-fuzz && ctest --output-on-failure -j"$jobs" -L fuzz "$@")
fi
