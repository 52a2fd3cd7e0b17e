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

# The further JUCE checkouts, checked before anything is built.
IFS=: read -r -a listed_juce_dirs <<<"${VELKOR_EXTRA_JUCE_DIRS:-}"
extra_juce_dirs=()
for juce_dir in "${listed_juce_dirs[@]}"; do
    [ -n "$juce_dir" ] || continue
    if [ ! -d "$juce_dir" ]; then
        echo "error: VELKOR_EXTRA_JUCE_DIRS names $juce_dir, which is not a folder" >&2
        exit 1
    fi
    extra_juce_dirs+=("$(cd "$juce_dir" && pwd)")
done

# One Release build serves the unit tests and the host that loads the built bundle.
configure_and_build()
{
    local build_dir="$1"
    shift
    cmake -S "$VELKOR_ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_HOST_TESTS=ON "$@"
    cmake --build "$build_dir" -j "$VELKOR_JOBS"
}

run_tests()
{
    ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$VELKOR_JOBS"
    echo "Screenshot of the hosted editor: $1/hosttests/hosted-editor.png"
}

configure_and_build "$VELKOR_ROOT/build/tests"
run_tests "$VELKOR_ROOT/build/tests"

# The further checkouts build side by side, each into a log in its build folder: a JUCE build
# ends in a few long single-file compilations that leave most cores idle.
extra_build_dirs=()
extra_builds=()
for juce_dir in "${extra_juce_dirs[@]}"; do
    build_dir="$VELKOR_ROOT/build/with-$(basename "$juce_dir")"
    mkdir -p "$build_dir"
    echo "Building against the JUCE in $juce_dir (log: $build_dir/build.log)"
    configure_and_build "$build_dir" -DVELKOR_JUCE_DIR="$juce_dir" >"$build_dir/build.log" 2>&1 &
    extra_builds+=("$!")
    extra_build_dirs+=("$build_dir")
done
for i in "${!extra_builds[@]}"; do
    if ! wait "${extra_builds[$i]}"; then
        kill "${extra_builds[@]}" 2>/dev/null || true
        tail -n 80 "${extra_build_dirs[$i]}/build.log"
        echo "error: the build in ${extra_build_dirs[$i]} failed; see its build.log" >&2
        exit 1
    fi
done
for build_dir in "${extra_build_dirs[@]}"; do
    echo "Testing the build in $build_dir"
    run_tests "$build_dir"
done

# Sanitizer builds
"$VELKOR_ROOT/scripts/sanitizers.sh"

# Windows build
"$VELKOR_ROOT/scripts/windows-test.sh"
