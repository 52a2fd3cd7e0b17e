#!/usr/bin/env bash
# Builds the Velkor VST3 in Release and installs it to the user's VST3 folder (~/.vst3).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

ensure_packages "${VELKOR_BUILD_PACKAGES[@]}"

build_dir="$VELKOR_ROOT/build/release"
cmake -S "$VELKOR_ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
    -DVELKOR_BUILD_TESTS=OFF -DVELKOR_BUILD_BENCHMARKS=OFF -DVELKOR_INSTALL_PLUGIN=ON
cmake --build "$build_dir" --target Velkor_VST3 -j "$VELKOR_JOBS"
echo "Installed: ${HOME}/.vst3/Velkor.vst3"
