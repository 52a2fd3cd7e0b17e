/*
 * Runs audio through the loaded plug-in and requires the output to equal the input bit for bit,
 * for varied block lengths, for silence after a loud tone and under bypass. The tests send a copy
 * of each block through processBlock and compare it with the untouched input. The effect on the
 * meter is read from the peakLevel attribute of the saved component state. An instance must be
 * prepared before its first block.
 */
#include "HostedVelkor.h"
#include "SavedState.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A stereo block of a 1 kHz tone, starting at sample startSample of the tone.
juce::AudioBuffer<float> toneBlock (float amplitude, int startSample)
{
    return testsignals::bufferOf (2, [amplitude, startSample] (int) {
        return testsignals::sine (1000.0, amplitude, HostedVelkor::sampleRate, HostedVelkor::maxBlockSize, startSample);
    });
}

::testing::AssertionResult sameBits (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    // Comparing bytes tells -0.0f from 0.0f, which == would not, and lets a NaN match an identical
    // NaN. The bounds come from expected, so actual must have at least as many channels and
    // samples.
    for (int c = 0; c < expected.getNumChannels(); ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (std::memcmp (expected.getReadPointer (c, i), actual.getReadPointer (c, i), sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << ": " << expected.getSample (c, i)
                                                     << " came out as " << actual.getSample (c, i);
    return ::testing::AssertionSuccess();
}

juce::AudioBuffer<float> process (HostedVelkor& hosted, const juce::AudioBuffer<float>& input)
{
    // processBlock overwrites its buffer, so it gets a copy and the caller can still compare
    // against input.
    juce::AudioBuffer<float> buffer (input);
    juce::MidiBuffer midi;
    hosted.plugin().processBlock (buffer, midi);
    return buffer;
}

float savedPeakLevel (HostedVelkor& hosted)
{
    // A missing element or attribute yields NaN, which fails each comparison and the isfinite
    // check made on the result.
    const auto element = SavedState::pluginElement (hosted.getComponentState());
    return element != nullptr ? (float) element->getDoubleAttribute ("peakLevel", std::nan ("")) : std::nanf ("");
}

class HostedAudio : public testing::TestWithParam<int>
{
};
} // namespace

TEST_P (HostedAudio, PassesEveryBlockLengthBitExact)
{
    const auto channels = GetParam();
    HostedVelkor hosted;
    hosted.prepare (juce::AudioChannelSet::canonicalChannelSet (channels));

    auto seed = 0u;
    // The instance is prepared once, so the lengths change between calls without a new
    // prepareToPlay. Each generated channel takes the next seed.
    for (const auto length : { 1, 7, 64, 511, HostedVelkor::maxBlockSize, 100, 1, HostedVelkor::maxBlockSize })
    {
        SCOPED_TRACE (length);
        const auto input = testsignals::bufferOf (channels, [length, &seed] (int) { return testsignals::awkward (length, seed++); });
        EXPECT_TRUE (sameBits (input, process (hosted, input)));
    }
}

INSTANTIATE_TEST_SUITE_P (Channels, HostedAudio, testing::Values (1, 2),
                          [] (const testing::TestParamInfo<int>& testCase) { return testCase.param == 1 ? "Mono" : "Stereo"; });

TEST (HostedAudioPath, SilenceAfterALoudPassageComesOutAsExactZeros)
{
    HostedVelkor hosted;
    hosted.prepare (juce::AudioChannelSet::stereo());

    // 100 blocks of 512 are 51200 samples, a little over one second at 48 kHz; the start sample
    // keeps the tone's phase continuous across blocks.
    for (int block = 0; block < 100; ++block)
        process (hosted, toneBlock (1.0f, block * HostedVelkor::maxBlockSize));

    const auto zeros = testsignals::constantBlock (2, HostedVelkor::maxBlockSize, 0.0f);
    for (int block = 0; block < 200; ++block)
        ASSERT_TRUE (sameBits (zeros, process (hosted, zeros))) << "block " << block;

    EXPECT_TRUE (std::isfinite (savedPeakLevel (hosted)));
}

// While the host's bypass is on the wrapper passes the audio itself and the plug-in sees none
// of it, so its readings stay put; the same audio without bypass moves them.
TEST (HostedAudioPath, BypassPassesAudioAndLeavesTheSavedPeakAlone)
{
    HostedVelkor hosted;
    hosted.prepare (juce::AudioChannelSet::stereo());
    auto* bypass = hosted.plugin().getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    bypass->setValueNotifyingHost (1.0f);
    for (int block = 0; block < 20; ++block)
    {
        const auto input = toneBlock (0.5f, block * HostedVelkor::maxBlockSize);
        ASSERT_TRUE (sameBits (input, process (hosted, input))) << "block " << block;
    }
    // Taken while bypass is still on, because the trailer checked below must record that setting.
    const auto bypassedState = hosted.getComponentState();
    EXPECT_EQ (savedPeakLevel (hosted), -70.0f);
    // Guards the subtraction below: a state shorter than the trailer would make the pointer start
    // before the block.
    ASSERT_GT (bypassedState.getSize(), SavedState::wrapperTrailer (true).getSize());
    const auto trailer = SavedState::wrapperTrailer (true);
    EXPECT_EQ (std::memcmp (bypassedState.begin() + bypassedState.getSize() - trailer.getSize(), trailer.getData(), trailer.getSize()), 0)
        << "the stored trailer does not record the bypass";

    bypass->setValueNotifyingHost (0.0f);
    const auto input = toneBlock (0.5f, 0);
    EXPECT_TRUE (sameBits (input, process (hosted, input)));
    EXPECT_GT (savedPeakLevel (hosted), -70.0f);
}
