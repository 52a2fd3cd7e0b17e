#!/usr/bin/env bash
# Builds the plug-in, its tests, its test host and benchmarks, and runs every test: the unit
# tests and the host-level tests of the built module, the sanitizer builds, and the Windows
# cross-build under Wine.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

ensure_packages "${VELKOR_BUILD_PACKAGES[@]}" "${VELKOR_TEST_PACKAGES[@]}" "${VELKOR_HOST_TEST_PACKAGES[@]}"

# One Release build serves the unit tests and the host that loads the built bundle.
build_dir="$VELKOR_ROOT/build/tests"
cmake -S "$VELKOR_ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_HOST_TESTS=ON
cmake --build "$build_dir" -j "$VELKOR_JOBS"
ctest --test-dir "$build_dir" --output-on-failure -j "$VELKOR_JOBS"
echo "Screenshot of the hosted editor: $build_dir/hosttests/hosted-editor.png"

# Sanitizer builds
"$VELKOR_ROOT/scripts/sanitizers.sh"

# Windows build
"$VELKOR_ROOT/scripts/windows-test.sh"
