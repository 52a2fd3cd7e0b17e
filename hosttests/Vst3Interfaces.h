#pragma once

// The VST3 SDK's interface declarations as JUCE ships them; their definitions (interface ids,
// FUID) are compiled into this executable with JUCE's VST3 hosting.
#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#if JUCE_VERSION >= 0x08000b
// JUCE 8.0.11 moved the SDK into the module that hosts without a GUI.
 #include <juce_audio_processors_headless/format_types/juce_VST3Headers.h>
#else
 #include <juce_audio_processors/format_types/juce_VST3Headers.h>
#endif
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
