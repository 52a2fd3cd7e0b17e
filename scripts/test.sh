#!/usr/bin/env bash
# Builds the plug-in, its tests and benchmarks, and runs every test.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

ensure_packages "${VELKOR_BUILD_PACKAGES[@]}" "${VELKOR_TEST_PACKAGES[@]}"

build_dir="$VELKOR_ROOT/build/tests"
cmake -S "$VELKOR_ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$VELKOR_JOBS"
ctest --test-dir "$build_dir" --output-on-failure -j "$VELKOR_JOBS"

# Sanitizer builds
"$VELKOR_ROOT/scripts/sanitizers.sh"

# Host-level tests of the built module
"$VELKOR_ROOT/scripts/host-tests.sh"

# Windows build
"$VELKOR_ROOT/scripts/windows-test.sh"
