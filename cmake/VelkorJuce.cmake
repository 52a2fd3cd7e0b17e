# Finds JUCE: a checkout given by VELKOR_JUCE_DIR (JUCE 7 or 8), otherwise the JUCE that the
# system installs (Debian's juce-modules-source). Sets VELKOR_JUCE_VERSION either way.
set(VELKOR_JUCE_DIR "" CACHE PATH "A JUCE source checkout to build against instead of the installed JUCE")

if(VELKOR_JUCE_DIR)
    get_filename_component(velkor_juce_dir "${VELKOR_JUCE_DIR}" ABSOLUTE BASE_DIR "${CMAKE_BINARY_DIR}")
    set(velkor_juce_project_file "${velkor_juce_dir}/CMakeLists.txt")
    set(velkor_juce_version_line "")
    if(EXISTS "${velkor_juce_project_file}" AND EXISTS "${velkor_juce_dir}/modules/juce_core/juce_core.h")
        file(STRINGS "${velkor_juce_project_file}" velkor_juce_version_line
             REGEX "^project\\(JUCE VERSION [0-9]+\\.[0-9]+\\.[0-9]+")
    endif()
    if(NOT velkor_juce_version_line)
        message(FATAL_ERROR "VELKOR_JUCE_DIR: no JUCE checkout at ${velkor_juce_dir} "
                            "(expected its CMakeLists.txt and modules/juce_core)")
    endif()
    string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" VELKOR_JUCE_VERSION "${velkor_juce_version_line}")
    if(MINGW AND VELKOR_JUCE_VERSION VERSION_GREATER_EQUAL 8)
        message(FATAL_ERROR "JUCE ${VELKOR_JUCE_VERSION} has no MinGW support (JUCE 8 removed it): build the Windows module with JUCE 7")
    endif()
    add_subdirectory("${velkor_juce_dir}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
else()
    find_package(JUCE CONFIG REQUIRED)
    set(VELKOR_JUCE_VERSION "${JUCE_VERSION}")
endif()
message(STATUS "Velkor: JUCE ${VELKOR_JUCE_VERSION}")

# Definitions and flags shared by every target that compiles JUCE modules.
function(velkor_juce_defaults target)
    target_compile_definitions(${target} PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0)
    if(VELKOR_JUCE_VERSION VERSION_LESS 8)
        # JUCE 8 has no splash screen and warns about the flag.
        target_compile_definitions(${target} PUBLIC JUCE_DISPLAY_SPLASH_SCREEN=0)
    endif()
endfunction()

function(velkor_configure_plugin target)
    velkor_juce_defaults(${target})
    # Sources include each other by subsystem folder: "engine/LoudnessMeter.h".
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target}
        PRIVATE
            VelkorEngine
            juce::juce_audio_basics
            juce::juce_audio_processors
            juce::juce_audio_plugin_client
            juce::juce_core
            juce::juce_events
            juce::juce_graphics
            juce::juce_gui_basics
        PUBLIC
            juce::juce_recommended_config_flags
            juce::juce_recommended_warning_flags)
endfunction()

# A test or benchmark executable that links the plug-in's shared code (the static library that
# juce_add_plugin makes, which already holds the compiled JUCE modules and the engine). It takes
# the engine's exact-arithmetic options without its sources, which would be a second copy.
function(velkor_link_shared_code target)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Velkor,INCLUDE_DIRECTORIES>
        "${PROJECT_SOURCE_DIR}")
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Velkor,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:VelkorEngine,INTERFACE_COMPILE_OPTIONS>)
    target_link_libraries(${target} PRIVATE Velkor)
endfunction()
