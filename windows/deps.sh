# Fetches and cross-builds the image libraries that Debian's JUCE expects from the system
# (its bundled libjpeg and libpng are stripped), for 64-bit Windows. Sourced by
# scripts/windows-build.sh and scripts/windows-test.sh after scripts/lib.sh.
# shellcheck shell=bash

VELKOR_WINDOWS_DIR="$VELKOR_ROOT/windows"
VELKOR_WINDOWS_TOOLCHAIN="$VELKOR_WINDOWS_DIR/mingw-w64-x86_64.cmake"
VELKOR_WINDOWS_SOURCE_PACKAGES=(libjpeg-turbo libpng1.6)

# Writes deb-src entries for the mirrors and suites that the machine already uses for this
# Debian release, so the source packages match its binaries and come through the same mirror.
velkor_windows_write_source_list()
{
    local out="$1"
    local codename
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
    : >"$out"

    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk -v codename="$codename" '
            BEGIN { RS = ""; ORS = "\n\n" }
            {
                keep = 0; types = 0
                n = split($0, lines, "\n")
                for (i = 1; i <= n; ++i)
                {
                    if (lines[i] ~ /^Types:/ && lines[i] ~ /[ \t]deb([ \t]|$)/) types = 1
                    if (lines[i] ~ /^Suites:/ && lines[i] ~ ("[ \t]" codename "([ \t-]|$)")) keep = 1
                    if (lines[i] ~ /^Enabled:[ \t]*no/) keep = 0
                }
                if (! (keep && types)) next
                out = ""
                for (i = 1; i <= n; ++i)
                {
                    if (lines[i] ~ /^#/) continue
                    if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
                    out = out lines[i] "\n"
                }
                printf "%s\n", out
            }' "$file" >>"$out"
    done

    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk -v codename="$codename" '
            $1 == "deb" {
                for (i = 2; i <= NF; ++i)
                    if ($i ~ ("^" codename "(-|$)")) { $1 = "deb-src"; print; break }
            }' "$file" >>"$out"
    done

    if ! grep -q "deb-src" "$out"; then
        echo "deb-src http://deb.debian.org/debian $codename main" >"$out"
    fi
}

# apt-get with every list, cache and source path inside the build folder: the machine's own
# apt configuration and package lists stay untouched.
velkor_windows_apt()
{
    local apt_dir="$1"
    shift
    apt-get \
        -o Dir::Etc::SourceList="$apt_dir/sources.list" \
        -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
        -o Dir::State::Lists="$apt_dir/lists" \
        -o Dir::Cache="$apt_dir/cache" \
        -o APT::Sandbox::User="$(id -un)" \
        -qq "$@" </dev/null
}

# Unpacks the Debian source packages into <deps>/src, once per build folder.
velkor_windows_fetch_sources()
{
    local deps_dir="$1"
    local apt_dir="$deps_dir/apt"
    local src_dir="$deps_dir/src"
    [ -f "$src_dir/.fetched" ] && return 0

    rm -rf "$apt_dir" "$src_dir"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$src_dir"
    : >"$apt_dir/sources.list"
    velkor_windows_write_source_list "$apt_dir/sources.list.d/debian-src.sources"
    # One-line entries are not valid in a .sources file; keep each form in its own file.
    if ! grep -q "^Types:" "$apt_dir/sources.list.d/debian-src.sources"; then
        mv "$apt_dir/sources.list.d/debian-src.sources" "$apt_dir/sources.list"
    else
        grep "^deb-src " "$apt_dir/sources.list.d/debian-src.sources" >"$apt_dir/sources.list" || true
        sed -i '/^deb-src /d' "$apt_dir/sources.list.d/debian-src.sources"
    fi

    echo "Fetching Debian source packages: ${VELKOR_WINDOWS_SOURCE_PACKAGES[*]}"
    velkor_windows_apt "$apt_dir" update
    (cd "$src_dir" && velkor_windows_apt "$apt_dir" source "${VELKOR_WINDOWS_SOURCE_PACKAGES[@]}" >/dev/null)
    touch "$src_dir/.fetched"
}

# Cross-builds static libjpeg and libpng into <deps>/prefix, once per build folder. libjpeg's
# private header jpegint.h goes there too: JUCE's loader defines JPEG_INTERNALS.
velkor_windows_build_deps()
{
    local deps_dir="$1"
    local prefix="$deps_dir/prefix"
    [ -f "$prefix/.built" ] && return 0

    local src_dir="$deps_dir/src"
    local jpeg_src png_src
    jpeg_src="$(find "$src_dir" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)"
    png_src="$(find "$src_dir" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)"
    rm -rf "$prefix" "$deps_dir/build"
    mkdir -p "$prefix/include" "$prefix/lib"

    echo "Cross-building $(basename "$jpeg_src") and $(basename "$png_src")"
    local log="$deps_dir/build.log"
    : >"$log"
    if ! {
        cmake -S "$jpeg_src" -B "$deps_dir/build/jpeg" \
            -DCMAKE_TOOLCHAIN_FILE="$VELKOR_WINDOWS_TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF &&
        cmake --build "$deps_dir/build/jpeg" -j "$VELKOR_JOBS" --target jpeg-static &&
        cmake -S "$png_src" -B "$deps_dir/build/png" \
            -DCMAKE_TOOLCHAIN_FILE="$VELKOR_WINDOWS_TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF &&
        cmake --build "$deps_dir/build/png" -j "$VELKOR_JOBS" &&
        cmake --install "$deps_dir/build/png"
    } >>"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "Cross-building the image libraries failed; the whole log is $log" >&2
        return 1
    fi

    cp "$deps_dir/build/jpeg/libjpeg.a" "$prefix/lib/"
    cp "$deps_dir/build/jpeg/jconfig.h" "$prefix/include/"
    local header
    for header in jpeglib.h jmorecfg.h jerror.h jpegint.h; do
        cp "$jpeg_src/$header" "$prefix/include/"
    done
    touch "$prefix/.built"
}
