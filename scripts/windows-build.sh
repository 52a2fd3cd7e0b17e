#!/usr/bin/env bash
# Cross-builds the plug-in for 64-bit Windows in Release with MinGW-w64:
# build/windows/module/Velkor_artefacts/Release/VST3/Velkor.vst3
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$VELKOR_ROOT/windows/deps.sh"

# JUCE 8 removed MinGW support; stop before anything is built.
if [ -n "${VELKOR_JUCE_DIR:-}" ] \
    && grep -qE '^project\(JUCE VERSION ([89]|[1-9][0-9]+)\.' "$VELKOR_JUCE_DIR/CMakeLists.txt" 2>/dev/null; then
    echo "error: VELKOR_JUCE_DIR=$VELKOR_JUCE_DIR is JUCE 8, which has no MinGW support; the Windows build needs JUCE 7 (unset VELKOR_JUCE_DIR for Debian's)" >&2
    exit 1
fi

ensure_packages "${VELKOR_WINDOWS_PACKAGES[@]}"

windows_dir="$VELKOR_ROOT/build/windows"
deps_dir="$windows_dir/deps"
module_dir="$windows_dir/module"
velkor_windows_fetch_sources "$deps_dir"
velkor_windows_build_deps "$deps_dir"

# Debian's JUCE 7, unless VELKOR_JUCE_DIR names a JUCE 7 checkout.
juce_options=()
if [ -n "${VELKOR_JUCE_DIR:-}" ]; then
    juce_options=(-DVELKOR_JUCE_DIR="$VELKOR_JUCE_DIR")
else
    juce_options=(-DVELKOR_JUCE_DIR= -DJUCE_DIR="$(find /usr/lib -maxdepth 3 -type d -path '*/cmake/JUCE-*' | sort | tail -n 1)")
fi
# Release only: MinGW's linker takes very long over JUCE's debug information.
cmake -S "$VELKOR_ROOT" -B "$module_dir" \
    -DCMAKE_TOOLCHAIN_FILE="$VELKOR_WINDOWS_TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PROJECT_Velkor_INCLUDE="$VELKOR_WINDOWS_DIR/VelkorWindows.cmake" \
    -DVELKOR_WINDOWS_DEPS_PREFIX="$deps_dir/prefix" \
    "${juce_options[@]}" \
    -DVELKOR_BUILD_TESTS=OFF -DVELKOR_BUILD_BENCHMARKS=OFF
cmake --build "$module_dir" -j "$VELKOR_JOBS" --target Velkor_VST3

echo "Built $module_dir/Velkor_artefacts/Release/VST3/Velkor.vst3"
