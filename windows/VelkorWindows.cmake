# Included right after project(Velkor) in the Windows cross-build (CMAKE_PROJECT_Velkor_INCLUDE):
# Debian's JUCE takes libjpeg, libpng and zlib from the system, and on Windows it links none of
# them itself, so the plug-in's targets get the cross-built static copies here.
set(VELKOR_WINDOWS_DEPS_PREFIX "" CACHE PATH "Where the cross-built libjpeg and libpng are installed")

if(NOT VELKOR_WINDOWS_DEPS_PREFIX)
    message(FATAL_ERROR "The Windows build needs VELKOR_WINDOWS_DEPS_PREFIX; use scripts/windows-build.sh")
endif()

# The shim folder comes first: its jpeglib.h wraps the cross-built one.
include_directories(SYSTEM
    "${CMAKE_CURRENT_LIST_DIR}/shim"
    "${VELKOR_WINDOWS_DEPS_PREFIX}/include")

# libpng needs zlib, so zlib comes last; MinGW's import library for zlib1.dll is passed over
# because the linker runs with -static.
link_libraries(
    "${VELKOR_WINDOWS_DEPS_PREFIX}/lib/libpng16.a"
    "${VELKOR_WINDOWS_DEPS_PREFIX}/lib/libjpeg.a"
    z)
