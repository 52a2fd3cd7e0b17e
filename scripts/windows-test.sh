#!/usr/bin/env bash
# Builds the Windows x64 module if needed, then loads it under Wine in a small VST3 host of our
# own (cross-compiled too) that checks the factory, buses, audio, state and editor.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$VELKOR_ROOT/windows/deps.sh"

ensure_packages "${VELKOR_WINDOWS_PACKAGES[@]}" "${VELKOR_WINDOWS_TEST_PACKAGES[@]}"
"$VELKOR_ROOT/scripts/windows-build.sh"

windows_dir="$VELKOR_ROOT/build/windows"
host_dir="$windows_dir/host"
cmake -S "$VELKOR_WINDOWS_DIR/host" -B "$host_dir" \
    -DCMAKE_TOOLCHAIN_FILE="$VELKOR_WINDOWS_TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$host_dir" -j "$VELKOR_JOBS"

# JUCE's Windows wrapper is loaded through the DLL inside the bundle, as Windows hosts do.
module="$windows_dir/module/Velkor_artefacts/Release/VST3/Velkor.vst3/Contents/x86_64-win/Velkor.vst3"
module_for_wine="Z:${module//\//\\}"

# Debian's wine64 puts no "wine" on PATH; its binaries live in its library folder.
wine64="$(dpkg -L wine64 | grep '/wine64$' | head -n 1)"
wineserver="$(dirname "$wine64")/wineserver"
export WINEPREFIX="$windows_dir/wine"
export WINEDEBUG=-all
# No Mono or Gecko installers: nothing here needs .NET or HTML, and they would ask questions.
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=""
cleanup()
{
    "$wineserver" -k 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    "$wine64" wineboot --init </dev/null >"$windows_dir/wineboot.log" 2>&1
    "$wineserver" -w
fi

# Windows can only be created under an X server: a private Xvfb on the first free display, so
# the editor never opens on a developer's desktop.
display_file="$windows_dir/xvfb-display"
: >"$display_file"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >"$windows_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
if [ ! -s "$display_file" ]; then
    echo "Xvfb did not start; see $windows_dir/xvfb.log" >&2
    exit 1
fi
DISPLAY=":$(cat "$display_file")"
export DISPLAY

echo "Running the Wine test of $module"
timeout 300 "$wine64" "$host_dir/velkor-wine-host.exe" "$module_for_wine" </dev/null
