#!/usr/bin/env bash
# Builds the plug-in with a small VST3 host beside it and runs only the host-level tests: the
# built Velkor.vst3 loaded by its path through VST3 (factory, buses, audio, bypass, state, log
# lines) and its editor on a virtual X display. scripts/test.sh runs these with everything else.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

ensure_packages "${VELKOR_BUILD_PACKAGES[@]}" "${VELKOR_TEST_PACKAGES[@]}" "${VELKOR_HOST_TEST_PACKAGES[@]}"

build_dir="$VELKOR_ROOT/build/tests"
cmake -S "$VELKOR_ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_HOST_TESTS=ON
cmake --build "$build_dir" --target VelkorHostTests -j "$VELKOR_JOBS"
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$VELKOR_JOBS" -L host
echo "Screenshot of the hosted editor: $build_dir/hosttests/hosted-editor.png"
