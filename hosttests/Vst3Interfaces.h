#pragma once

// The VST3 SDK's interface declarations as JUCE ships them; their definitions (interface ids,
// FUID) are compiled into this executable with JUCE's VST3 hosting.
#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
