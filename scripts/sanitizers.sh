#!/usr/bin/env bash
# Builds every unit test with AddressSanitizer and UndefinedBehaviorSanitizer and runs them,
# then builds the concurrency test with ThreadSanitizer and runs it. Any report fails the run.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

ensure_packages "${VELKOR_BUILD_PACKAGES[@]}" "${VELKOR_TEST_PACKAGES[@]}" "${VELKOR_SANITIZER_PACKAGES[@]}"

# Optimised, with debug information for the reports; NDEBUG keeps JUCE's release behaviour.
build_type=RelWithDebInfo

asan_dir="$VELKOR_ROOT/build/asan"
cmake -S "$VELKOR_ROOT" -B "$asan_dir" -DCMAKE_BUILD_TYPE="$build_type" \
    -DVELKOR_SANITIZE=address,undefined -DVELKOR_BUILD_BENCHMARKS=OFF
cmake --build "$asan_dir" -j "$VELKOR_JOBS"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir "$asan_dir" --output-on-failure --no-tests=error -j "$VELKOR_JOBS"

tsan_dir="$VELKOR_ROOT/build/tsan"
cmake -S "$VELKOR_ROOT" -B "$tsan_dir" -DCMAKE_BUILD_TYPE="$build_type" \
    -DVELKOR_SANITIZE=thread -DVELKOR_BUILD_BENCHMARKS=OFF
cmake --build "$tsan_dir" --target VelkorConcurrencyTests -j "$VELKOR_JOBS"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    ctest --test-dir "$tsan_dir" --output-on-failure --no-tests=error -R '^Concurrency\.'
