#!/usr/bin/env bash
# Checks the formatting, builds the plug-in, its tests, its test host and benchmarks, and runs
# every test: the unit tests and the host-level tests of the built module, then the same against
# each further JUCE checkout in VELKOR_EXTRA_JUCE_DIRS, the sanitizer builds, and the Windows
# cross-build under Wine (those two on the default JUCE only).
#
#   VELKOR_EXTRA_JUCE_DIRS   JUCE checkouts (JUCE 7 or 8) separated by colons, each built in
#                            build/with-<folder name>
set -euo pipefail
source "$(dirname "$0")/lib.sh"

ensure_packages "${VELKOR_BUILD_PACKAGES[@]}" "${VELKOR_TEST_PACKAGES[@]}" "${VELKOR_HOST_TEST_PACKAGES[@]}"

"$VELKOR_ROOT/scripts/check-format.sh"

# One Release build serves the unit tests and the host that loads the built bundle.
run_tests()
{
    local build_dir="$1"
    shift
    cmake -S "$VELKOR_ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_HOST_TESTS=ON "$@"
    cmake --build "$build_dir" -j "$VELKOR_JOBS"
    ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$VELKOR_JOBS"
    echo "Screenshot of the hosted editor: $build_dir/hosttests/hosted-editor.png"
}

run_tests "$VELKOR_ROOT/build/tests"

IFS=: read -r -a extra_juce_dirs <<<"${VELKOR_EXTRA_JUCE_DIRS:-}"
for juce_dir in "${extra_juce_dirs[@]}"; do
    [ -n "$juce_dir" ] || continue
    juce_dir="$(cd "$juce_dir" && pwd)"
    echo "Testing against the JUCE in $juce_dir"
    run_tests "$VELKOR_ROOT/build/with-$(basename "$juce_dir")" -DVELKOR_JUCE_DIR="$juce_dir"
done

# Sanitizer builds
"$VELKOR_ROOT/scripts/sanitizers.sh"

# Windows build
"$VELKOR_ROOT/scripts/windows-test.sh"
