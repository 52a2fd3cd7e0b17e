# Optional sanitizer instrumentation for everything built after this point: the plug-in, the
# JUCE modules compiled into its shared code, and the tests. Instrumenting JUCE too matters for
# ThreadSanitizer, which cannot see the synchronisation inside uninstrumented code and would
# report its callers instead.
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

    add_compile_options(${velkor_sanitize_flags})
    add_link_options(${velkor_sanitize_flags})
    message(STATUS "Velkor: building with -fsanitize=${VELKOR_SANITIZE}")
endif()
