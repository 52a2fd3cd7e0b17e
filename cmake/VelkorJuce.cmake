# Finds JUCE: a checkout given by VELKOR_JUCE_DIR (JUCE 7 or 8, any platform), otherwise the
# JUCE that the system installs (Debian's juce-modules-source).
set(VELKOR_JUCE_DIR "" CACHE PATH "A JUCE source checkout to build against instead of the installed JUCE")

if(VELKOR_JUCE_DIR)
    add_subdirectory("${VELKOR_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
else()
    find_package(JUCE CONFIG REQUIRED)
endif()

# Definitions and flags shared by every target that compiles JUCE modules.
function(velkor_juce_defaults target)
    target_compile_definitions(${target} PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        # The loudness and level arithmetic is specified operation by operation; a fused
        # multiply-add would change results in the last bit.
        target_compile_options(${target} PRIVATE -ffp-contract=off)
    endif()
endfunction()

function(velkor_configure_plugin target)
    velkor_juce_defaults(${target})
    # Sources include each other by subsystem folder: "engine/LoudnessMeter.h".
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target}
        PRIVATE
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
# juce_add_plugin makes, which already holds the compiled JUCE modules).
function(velkor_link_shared_code target)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Velkor,INCLUDE_DIRECTORIES>
        "${PROJECT_SOURCE_DIR}")
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Velkor,COMPILE_DEFINITIONS>)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -ffp-contract=off)
    endif()
    target_link_libraries(${target} PRIVATE Velkor)
endfunction()
