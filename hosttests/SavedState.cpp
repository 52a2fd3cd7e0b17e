/*
 * Builds the bytes of a stored component state and reads them back. The plug-in block must come
 * first in the joined result, because parsing starts at the front. Nothing is kept between calls,
 * so equal arguments give equal bytes.
 */
#include "SavedState.h"

namespace SavedState
{
juce::MemoryBlock pluginBlock (bool holdPeakEnabled, float peakLevel, float heldPeak)
{
    juce::XmlElement element ("VelkorState");
    element.setAttribute ("holdPeakEnabled", holdPeakEnabled ? 1 : 0);
    element.setAttribute ("peakLevel", (double) peakLevel);
    element.setAttribute ("heldPeak", (double) heldPeak);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (element, block);
    return block;
}

juce::MemoryBlock wrapperTrailer (bool bypassed)
{
    juce::MemoryOutputStream privateData;
    privateData.write ("JUCEPrivateData", 16); // the tree's type, with its terminating zero
    privateData.writeByte (1);                 // one property, as a compressed int
    privateData.writeByte (1);
    privateData.write ("Bypass", 7);
    privateData.writeByte (1); // a bool var: one byte of payload
    privateData.writeByte (1);
    privateData.writeByte (bypassed ? 2 : 3); // the var's true and false markers
    privateData.writeByte (0);                // no children

    juce::MemoryOutputStream trailer;
    trailer.writeInt64 (0);
    trailer.write (privateData.getData(), privateData.getDataSize());
    // Counts the private data alone, here 16 + 2 + 7 + 2 + 1 + 1 = 29 bytes; the whole trailer is
    // 8 + 29 + 8 + 15 = 60 bytes.
    trailer.writeInt64 ((juce::int64) privateData.getDataSize());
    trailer.write ("JUCEPrivateData", 15);
    return trailer.getMemoryBlock();
}

std::unique_ptr<juce::XmlElement> pluginElement (const juce::MemoryBlock& storedState)
{
    // The block's header carries its own text length, so a trailer behind the XML does not disturb
    // the parse.
    return juce::AudioProcessor::getXmlFromBinary (storedState.getData(), (int) storedState.getSize());
}

juce::MemoryBlock concatenate (const juce::MemoryBlock& first, const juce::MemoryBlock& second)
{
    auto joined = first;
    joined.append (second.getData(), second.getSize());
    return joined;
}
} // namespace SavedState
