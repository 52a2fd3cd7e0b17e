#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The two parts of the component state a host stores: the plug-in's own block (JUCE's binary
// XML: "VC2!", a 32-bit length, the XML text, a zero byte) and the wrapper's trailer behind it.
namespace SavedState
{
// The plug-in's block for the given values, as the plug-in writes it.
juce::MemoryBlock pluginBlock (bool holdPeakEnabled, float peakLevel, float heldPeak);

// The trailer JUCE's VST3 wrapper appends: eight zero bytes, its private data (a value tree
// holding the bypass state), that data's length as a 64-bit integer, and "JUCEPrivateData".
juce::MemoryBlock wrapperTrailer (bool bypassed);

// The plug-in's element read back from the start of a stored state; null when none parses.
std::unique_ptr<juce::XmlElement> pluginElement (const juce::MemoryBlock& storedState);

juce::MemoryBlock concatenate (const juce::MemoryBlock& first, const juce::MemoryBlock& second);
} // namespace SavedState
