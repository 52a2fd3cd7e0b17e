# Shared by the project's scripts: package installation and the build folders.
# shellcheck shell=bash

VELKOR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VELKOR_JOBS="${VELKOR_JOBS:-$(nproc)}"
# A JUCE checkout builds its juceaide tool while the project is configured, with a plain
# `cmake --build` that runs one job at a time unless this says otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$VELKOR_JOBS}"

# The Debian packages that building the plug-in and its tests needs.
VELKOR_BUILD_PACKAGES=(
    build-essential cmake pkg-config
    juce-modules-source
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libfreetype-dev
    libpng-dev libjpeg-dev zlib1g-dev
    fonts-dejavu-core fontconfig-config
)
# The tests, including the private virtual X display of those that make components.
VELKOR_TEST_PACKAGES=(
    libgtest-dev libbenchmark-dev xvfb
)
# The formatting check (clang-format 14 on Debian 12).
VELKOR_FORMAT_PACKAGES=(
    clang-format
)
# The sanitizer runtimes (normally already there with GCC).
VELKOR_SANITIZER_PACKAGES=(
    libasan8 libubsan1 libtsan2
)
# The host-level tests: a virtual X display for the hosted plug-in and its editor.
VELKOR_HOST_TEST_PACKAGES=(
    xvfb
)
# The Windows x64 cross-build (MinGW-w64; dpkg-dev unpacks the image libraries' source
# packages), and what runs its module under Wine.
VELKOR_WINDOWS_PACKAGES=(
    build-essential cmake dpkg-dev
    juce-modules-source
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev nasm
)
VELKOR_WINDOWS_TEST_PACKAGES=(
    wine64 xvfb
)

run_as_root()
{
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# Installing needs root or sudo; without either, say what to install and stop.
can_install_packages()
{
    [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null 2>&1
}

# Installs whichever of the given Debian packages are missing; quiet when none is.
ensure_packages()
{
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    if ! can_install_packages; then
        echo "error: missing Debian packages; install them as root or through sudo: apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing Debian packages: ${missing[*]}"
    run_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    run_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}
