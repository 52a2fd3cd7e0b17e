/*
 * Checks that the processor's loudness readings are those of a plain meter fed with the same
 * audio. A processor and a separate meter run side by side and are compared bit by bit after each
 * block. Other tests use the processor alone, to show how an empty block, reset() and the hold
 * setting affect the readings. The tones run on from block to block, so the block index passed to
 * the generator has to follow the order of feeding.
 */
#include "ProcessorTestSupport.h"
#include "processor/VelkorMeterSettings.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace testsignals;
using namespace velkor_test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Feeds the same blocks to a processor and to a meter of its own, as the processor is meant
// to use it, and compares the readings block by block.
struct ProcessorAndMeter
{
    explicit ProcessorAndMeter (int numChannels)
    {
        processor = makeProcessor();
        {
            LogCapture quiet;
            processor->setPlayConfigDetails (numChannels, numChannels, rate, blockSize);
        }
        processor->prepareToPlay (rate, blockSize);
    }

    // Takes two blocks so that the meter can be given a cleaned version of what the processor
    // receives.
    void feed (juce::AudioBuffer<float>& processorBlock, const juce::AudioBuffer<float>& meterBlock)
    {
        process (*processor, processorBlock);
        meter.processBlock (meterBlock.getArrayOfReadPointers(), meterBlock.getNumChannels(),
                            meterBlock.getNumSamples());
    }

    // The meter reads the block after the processor has worked on it in place, so this form relies
    // on the audio passing through unchanged.
    void feed (juce::AudioBuffer<float>& block) { feed (block, block); }

    std::unique_ptr<VelkorProcessor> processor;
    LoudnessMeter meter { rate, velkorMeterSettings() };
};

juce::AudioBuffer<float> toneBlock (int numChannels, int index, float amplitude = 0.1f)
{
    return bufferOf (numChannels, [index, amplitude] (int) {
        // The offset keeps the phase continuous: block 2 starts at sample 1024. One cycle is 48
        // samples and 512 is no multiple of that, so restarting at zero would put a jump at each
        // block edge. The cast comes before the product so that it is computed in 64 bits.
        return sine (1000.0, amplitude, rate, blockSize, static_cast<int64_t> (index) * blockSize);
    });
}
} // namespace

TEST (ProcessorLoudness, ReadingsAreTheMetersOwnForMonoAndStereo)
{
    for (const auto numChannels : { 1, 2 })
    {
        ProcessorAndMeter pair (numChannels);

        // 400 blocks are 204800 samples, about 4.27 s, so the 3 s short-term window fills up and
        // starts dropping old audio while the readings are compared.
        for (auto i = 0; i < 400; ++i)
        {
            auto block = toneBlock (numChannels, i);
            pair.feed (block);
            ASSERT_EQ (floatBits (pair.processor->integratedLufs.load()), floatBits (pair.meter.getIntegratedLufs()))
                << numChannels << " channel(s), block " << i;
            ASSERT_EQ (floatBits (pair.processor->shortTermLufs.load()), floatBits (pair.meter.getShortTermLufs()))
                << numChannels << " channel(s), block " << i;
        }

        // A 1 kHz sine of amplitude 0.1 reads about -23 LUFS on one channel, 3 LU more on two.
        const auto expected = numChannels == 2 ? -20.0 : -23.0;
        EXPECT_NEAR (pair.processor->integratedLufs.load(), expected, 0.1) << numChannels;
    }
}

TEST (ProcessorLoudness, NonFiniteSamplesReachTheMeterAsSilence)
{
    ProcessorAndMeter pair (2);

    for (auto i = 0; i < 200; ++i)
    {
        auto block = toneBlock (2, i);
        auto cleaned = toneBlock (2, i);

        // Blocks 3, 13, 23 and so on carry the bad samples, 20 of the 200. The cleaned block has
        // zeros in exactly those places, so equal bits mean that the processor replaced them and
        // nothing else.
        if (i % 10 == 3)
        {
            block.setSample (0, 100, notANumber);
            block.setSample (1, 200, infinity);
            cleaned.setSample (0, 100, 0.0f);
            cleaned.setSample (1, 200, 0.0f);
        }

        pair.feed (block, cleaned);
        ASSERT_EQ (floatBits (pair.processor->integratedLufs.load()), floatBits (pair.meter.getIntegratedLufs()))
            << "block " << i;
        ASSERT_EQ (floatBits (pair.processor->shortTermLufs.load()), floatBits (pair.meter.getShortTermLufs()))
            << "block " << i;
    }

    EXPECT_TRUE (allReadingsFinite (*pair.processor));
    // Two readings stuck at the floor would also agree, so this confirms that real loudness was
    // measured.
    EXPECT_GT (pair.processor->integratedLufs.load(), -30.0f);
}

TEST (ProcessorLoudness, AnEmptyBlockFreezesLoudnessUntilTheNextReset)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (rate, blockSize);

    for (auto i = 0; i < 100; ++i)
        process (*processor, toneBlock (2, i));

    const auto integrated = processor->integratedLufs.load();
    const auto shortTerm = processor->shortTermLufs.load();

    process (*processor, constantBlock (2, 0, 0.0f));
    ASSERT_NE (processor->getLoudnessMeter(), nullptr);
    EXPECT_TRUE (processor->getLoudnessMeter()->getHasError());

    // Five times the earlier amplitude, about 14 dB louder, so loudness readings that were still
    // live would clearly move.
    for (auto i = 0; i < 100; ++i)
        process (*processor, toneBlock (2, i, 0.5f));

    EXPECT_EQ (processor->integratedLufs.load(), integrated);
    EXPECT_EQ (processor->shortTermLufs.load(), shortTerm);
    EXPECT_GT (processor->rmsDb.load(), -40.0f) << "the levels go on";

    processor->reset();
    EXPECT_FALSE (processor->getLoudnessMeter()->getHasError());
    EXPECT_EQ (processor->integratedLufs.load(), -70.0f);

    // A single loud block after the reset must lift the short-term reading well above the frozen
    // value, which shows that the meter is running again.
    process (*processor, toneBlock (2, 0, 0.5f));
    EXPECT_GT (processor->shortTermLufs.load(), integrated + 10.0f);
}

TEST (ProcessorLoudness, HeldMaximaSurviveAResetAndReturnWithTheNextBlock)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (rate, blockSize);
    processor->holdPeakEnabled = true;

    for (auto i = 0; i < 100; ++i)
        process (*processor, toneBlock (2, i, 0.5f));

    const auto heldIntegrated = processor->integratedLufs.load();
    const auto heldShortTerm = processor->shortTermLufs.load();

    processor->reset();
    EXPECT_EQ (processor->integratedLufs.load(), -70.0f);
    EXPECT_EQ (processor->shortTermLufs.load(), -70.0f);

    // This block is 20 dB quieter than the tone that set the maxima, so equal readings can only
    // come from maxima that reset() left in place.
    process (*processor, toneBlock (2, 0, 0.05f));
    EXPECT_EQ (processor->integratedLufs.load(), heldIntegrated);
    EXPECT_EQ (processor->shortTermLufs.load(), heldShortTerm);

    // Without the hold the same quiet block reads for itself.
    processor->holdPeakEnabled = false;
    processor->reset();
    process (*processor, toneBlock (2, 0, 0.05f));
    // The quiet tone lies 20 dB below the loud one, which leaves room for the margin of 15.
    EXPECT_LT (processor->shortTermLufs.load(), heldShortTerm - 15.0f);
}
