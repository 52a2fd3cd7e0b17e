# Optional sanitizer instrumentation for every target of the project: the plug-in, the
# JUCE modules compiled into its shared code, and the tests. Instrumenting JUCE too matters for
# ThreadSanitizer, which cannot see the synchronisation inside uninstrumented code and would
# report its callers instead. UndefinedBehaviorSanitizer is left off the JUCE module sources:
# it checks the plug-in's own code, and on JUCE's largest sources it would triple the build.
# Include this after JUCE is found and before the plug-in target is defined.
#   -DVELKOR_SANITIZE=address,undefined   AddressSanitizer with UndefinedBehaviorSanitizer
#   -DVELKOR_SANITIZE=thread              ThreadSanitizer
set(VELKOR_SANITIZE "" CACHE STRING "Comma-separated sanitizers to build with (address,undefined or thread)")

if(VELKOR_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        message(FATAL_ERROR "VELKOR_SANITIZE needs GCC or Clang")
    endif()

    string(REPLACE "," ";" velkor_sanitizers "${VELKOR_SANITIZE}")
    if("thread" IN_LIST velkor_sanitizers AND "address" IN_LIST velkor_sanitizers)
        message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer cannot be combined in one build")
    endif()

    set(velkor_sanitize_flags "-fsanitize=${VELKOR_SANITIZE}" -fno-omit-frame-pointer -g)
    if("undefined" IN_LIST velkor_sanitizers)
        # A report must fail the test that triggered it, not scroll past in its output.
        list(APPEND velkor_sanitize_flags -fno-sanitize-recover=undefined)
    endif()

    # Through the flag variables rather than add_compile_options, so that CMake code which asks
    # CMAKE_CXX_FLAGS whether a sanitizer is on sees this one too.
    string(JOIN " " velkor_sanitize_flag_text ${velkor_sanitize_flags})
    string(APPEND CMAKE_C_FLAGS " ${velkor_sanitize_flag_text}")
    string(APPEND CMAKE_CXX_FLAGS " ${velkor_sanitize_flag_text}")
    foreach(kind IN ITEMS EXE SHARED MODULE)
        string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${velkor_sanitize_flag_text}")
    endforeach()
    if("undefined" IN_LIST velkor_sanitizers AND JUCE_MODULES_DIR)
        file(GLOB velkor_juce_module_sources "${JUCE_MODULES_DIR}/*/*.cpp")
        set_source_files_properties(${velkor_juce_module_sources} PROPERTIES COMPILE_OPTIONS -fno-sanitize=undefined)
    endif()
    message(STATUS "Velkor: building with -fsanitize=${VELKOR_SANITIZE}")
endif()
