#include "HostedVelkor.h"
#include "SavedState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::MemoryBlock freshPluginBlock()
{
    static const char xml[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                              "<VelkorState holdPeakEnabled=\"0\" peakLevel=\"-70.0\" heldPeak=\"-70.0\"/>";
    juce::MemoryOutputStream block;
    block.write ("VC2!", 4);
    block.write ("\x6C\x00\x00\x00", 4);
    block.write (xml, sizeof (xml)); // the text and its terminating zero
    return block.getMemoryBlock();
}

juce::String hexDump (const juce::MemoryBlock& block)
{
    return juce::String::toHexString (block.getData(), (int) block.getSize());
}

void processSilence (HostedVelkor& hosted)
{
    juce::AudioBuffer<float> buffer (2, HostedVelkor::maxBlockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    hosted.plugin().processBlock (buffer, midi);
}

struct Restored
{
    const char* name;
    bool holdPeakEnabled;
    float peakLevel, heldPeak;
    // After one silent block.
    bool expectedHold;
    float expectedPeakLevel, expectedHeldPeak;
};

// The peak smoothing's release step at the host's rate: a silent block moves the peak level
// from where the restored state left it almost all the way to -70.
float releasedOnce (float from)
{
    const auto release = (float) std::exp (-1.0 / (HostedVelkor::sampleRate * 1.5000001192092896));
    return from + (-70.0f - from) * release;
}

class HostedStateRestore : public testing::TestWithParam<Restored>
{
};
} // namespace

TEST (HostedState, FreshInstanceStoresThePluginBlockFollowedByTheWrapperTrailer)
{
    HostedVelkor hosted;
    const auto expected = SavedState::concatenate (freshPluginBlock(), SavedState::wrapperTrailer (false));
    ASSERT_EQ (freshPluginBlock().getSize(), 117u);

    const auto stored = hosted.getComponentState();
    EXPECT_EQ (hexDump (stored), hexDump (expected));
}

// A state test that only saves what it set cannot tell an applied state from an ignored one:
// here the audio path has to start from the restored values for the result to come out.
TEST_P (HostedStateRestore, RestoredValuesReachTheAudioPath)
{
    const auto& param = GetParam();
    HostedVelkor hosted;
    hosted.prepare (juce::AudioChannelSet::stereo());

    const auto block = SavedState::pluginBlock (param.holdPeakEnabled, param.peakLevel, param.heldPeak);
    ASSERT_TRUE (hosted.setComponentState (SavedState::concatenate (block, SavedState::wrapperTrailer (false))));
    EXPECT_EQ (hexDump (hosted.getComponentState()), hexDump (SavedState::concatenate (block, SavedState::wrapperTrailer (false))))
        << "the restored values did not come back unchanged";

    processSilence (hosted);
    const auto element = SavedState::pluginElement (hosted.getComponentState());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("holdPeakEnabled"), param.expectedHold ? "1" : "0");
    EXPECT_EQ ((float) element->getDoubleAttribute ("peakLevel"), param.expectedPeakLevel);
    EXPECT_EQ ((float) element->getDoubleAttribute ("heldPeak"), param.expectedHeldPeak);
}

INSTANTIATE_TEST_SUITE_P (
    States,
    HostedStateRestore,
    testing::Values (
        // Held: the silent block's -70 loses against the restored maximum.
        Restored { "HoldOn", true, -30.0f, -6.5f, true, -6.5f, -6.5f },
        // Smoothed: the peak level releases from the restored value; the held peak follows the block.
        Restored { "HoldOff", false, -12.345678f, -6.5f, false, releasedOnce (-12.345678f), -70.0f }),
    [] (const testing::TestParamInfo<Restored>& testCase) { return std::string (testCase.param.name); });
