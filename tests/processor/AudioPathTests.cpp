/*
 * Checks how the processor prepares itself, passes audio through and derives its RMS and peak
 * readings. Most tests prepare a processor, feed it constant blocks, whose mean square and peak
 * are known by hand, and compare the published readings with worked values. Two kinds of state run
 * through the tests: an RMS window with one entry per block, which outlives reset(), and the peak
 * readings, where each block builds on the previous one. The order of the blocks therefore matters
 * within a test, and each test starts with a processor of its own.
 */
#include "ProcessorTestSupport.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace testsignals;
using namespace velkor_test;

namespace
{
// Accepts any layout, so a test can give the processor fewer inputs than outputs, or none.
class AnyLayoutProcessor : public VelkorProcessor
{
public:
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};

std::unique_ptr<VelkorProcessor> preparedProcessor (double sampleRate, int blockSize)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

// The layout goes in before prepareToPlay, and the capture object lives until both calls are done.
std::unique_ptr<VelkorProcessor> withLayout (int numInputs, int numOutputs, double sampleRate, int blockSize)
{
    LogCapture quiet;
    auto processor = std::make_unique<AnyLayoutProcessor>();
    processor->setPlayConfigDetails (numInputs, numOutputs, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

// Works in float throughout, because many tests compare its result with a reading by exact
// equality. 0.5 gives about -6.02; 0 would give minus infinity, so silence is compared with
// literal floors instead.
float dbOf (float amplitude)
{
    return 20.0f * std::log10 (amplitude);
}
} // namespace

//==============================================================================
TEST (ProcessorPreparation, PeakFactorsHaveExactFloatBitsPerRate)
{
    struct Case
    {
        double rate;
        uint32_t attackBits, releaseBits;
    };

    // Compared as bits, so a change in the last place of the arithmetic shows up. The first attack
    // factor is about 0.7971 and the first release factor about 0.999985; the peak tests below
    // rely on these values.
    for (const auto& c : { Case { 44100.0, 0x3F4C0FAD, 0x3F7FFF02 }, Case { 48000.0, 0x3F4FDB10, 0x3F7FFF17 },
                           Case { 96000.0, 0x3F66ACDC, 0x3F7FFF8B } })
    {
        const auto processor = preparedProcessor (c.rate, 512);
        EXPECT_EQ (floatBits (processor->getPeakAttackCoeff()), c.attackBits) << c.rate;
        EXPECT_EQ (floatBits (processor->getPeakReleaseCoeff()), c.releaseBits) << c.rate;
    }
}

TEST (ProcessorPreparation, BuildsAMeterAndAZeroedStereoCopyOfTheBlockSize)
{
    auto processor = preparedProcessor (48000.0, 480);

    // Stops the test here when there is no meter, since the next line dereferences it.
    ASSERT_NE (processor->getLoudnessMeter(), nullptr);
    const auto& settings = processor->getLoudnessMeter()->getSettings();
    EXPECT_EQ (settings.absoluteGate, -70.0);
    EXPECT_EQ (settings.relativeGate, -10.0);
    EXPECT_EQ (settings.targetLoudness, -23.0);
    EXPECT_EQ (settings.momentaryWindowSeconds, 0.4);
    EXPECT_EQ (settings.shortTermWindowSeconds, 3.0);
    EXPECT_TRUE (settings.gatingEnabled);

    const auto& copy = processor->getAnalysisBuffer();
    EXPECT_EQ (copy.getNumChannels(), 2);
    EXPECT_EQ (copy.getNumSamples(), 480);
    EXPECT_EQ (copy.getMagnitude (0, 480), 0.0f);
    EXPECT_EQ (processor->getRmsWindowLength(), 0u) << "the window waits for the first block";
}

TEST (ProcessorPreparation, ResetZeroesTheReadingsAndTheCopyButKeepsTheWindow)
{
    auto processor = preparedProcessor (44100.0, 64);
    processor->holdPeakEnabled = true;

    for (auto i = 0; i < 3; ++i)
        process (*processor, constantBlock (2, 64, 0.5f));

    const auto windowIndex = processor->getRmsWriteIndex();
    const auto runningSum = processor->getRmsRunningSum();
    processor->reset();

    // reset() puts every reading at -70, the RMS too, although the RMS of a silent block reads
    // -120.
    for (const auto* reading : { &processor->integratedLufs, &processor->shortTermLufs, &processor->rmsDb,
                                 &processor->peakDb, &processor->heldPeakDb })
        EXPECT_EQ (reading->load(), -70.0f);

    EXPECT_TRUE (processor->holdPeakEnabled.load());
    EXPECT_EQ (processor->getAnalysisBuffer().getNumSamples(), 64);
    EXPECT_EQ (processor->getAnalysisBuffer().getMagnitude (0, 64), 0.0f);
    // The window's position and sum must survive, so the next block carries on averaging with the
    // blocks from before the reset.
    EXPECT_EQ (processor->getRmsWriteIndex(), windowIndex);
    EXPECT_EQ (processor->getRmsRunningSum(), runningSum);
}

TEST (ProcessorPreparation, ReleaseDropsTheMeterTheCopyAndTheWindowButKeepsTheReadings)
{
    auto processor = preparedProcessor (48000.0, 64);
    process (*processor, constantBlock (2, 64, 0.5f));
    const auto rms = processor->rmsDb.load();
    const auto peak = processor->peakDb.load();
    const auto integrated = processor->integratedLufs.load();
    const auto shortTerm = processor->shortTermLufs.load();
    // Makes sure the block has moved the loudness off its floor; otherwise the later check that it
    // stays unchanged would prove nothing.
    ASSERT_GT (integrated, -70.0f);

    processor->releaseResources();

    EXPECT_EQ (processor->getLoudnessMeter(), nullptr);
    EXPECT_EQ (processor->getAnalysisBuffer().getNumChannels(), 0);
    EXPECT_EQ (processor->getAnalysisBuffer().getNumSamples(), 0);
    EXPECT_EQ (processor->getRmsWindowLength(), 0u);
    EXPECT_EQ (processor->getRmsRunningSum(), 0.0);
    EXPECT_EQ (processor->rmsDb.load(), rms);
    EXPECT_EQ (processor->peakDb.load(), peak);

    // Without a meter the loudness readings stay put while the levels go on; the window comes
    // back fresh at the last prepared rate.
    process (*processor, constantBlock (2, 64, 1.0f));
    EXPECT_EQ (processor->getRmsWindowLength(), 2400u);
    EXPECT_EQ (processor->getRmsWriteIndex(), 1u);
    EXPECT_NEAR (processor->rmsDb.load(), -33.802, 5e-4);
    EXPECT_EQ (processor->integratedLufs.load(), integrated);
    EXPECT_EQ (processor->shortTermLufs.load(), shortTerm);
}

TEST (ProcessorPreparation, UnpreparedProcessorMetersLevelsAtTheInitialRateWithAFrozenPeak)
{
    auto processor = makeProcessor();
    process (*processor, constantBlock (2, 128, 1.0f));

    // 2205 entries are 50 ms at 44100 Hz, the rate in force before any prepareToPlay. One entry of
    // 1.0 among them gives 10 log10 (1 / 2205) = -33.434.
    EXPECT_EQ (processor->getRmsWindowLength(), 2205u);
    EXPECT_NEAR (processor->rmsDb.load(), -33.434, 5e-4);
    EXPECT_EQ (processor->peakDb.load(), -70.0f) << "both peak factors are still 0";
    // The held peak takes the block peak directly, with no factor involved, so it moves even while
    // the smoothed peak cannot.
    EXPECT_EQ (processor->heldPeakDb.load(), 0.0f);
    EXPECT_EQ (processor->integratedLufs.load(), -70.0f);
}

//==============================================================================
TEST (ProcessorRmsWindow, HoldsFiftyMillisecondsWorthOfBlocksPerRate)
{
    struct Case
    {
        double rate;
        int length;
    };

    // The length is 0.05 times the rate and never less than one entry: 40 Hz gives 2 and 20 Hz
    // gives 1, while 1 Hz and even 0 Hz still give 1. An empty window would leave nothing to
    // average.
    for (const auto& c : { Case { 44100.0, 2205 }, Case { 48000.0, 2400 }, Case { 88200.0, 4410 },
                           Case { 96000.0, 4800 }, Case { 192000.0, 9600 }, Case { 40.0, 2 },
                           Case { 20.0, 1 }, Case { 19.99, 1 }, Case { 1.0, 1 }, Case { 0.0, 1 } })
    {
        EXPECT_EQ (VelkorProcessor::rmsWindowLengthForRate (c.rate), c.length) << c.rate;

        auto processor = preparedProcessor (c.rate, 32);
        process (*processor, constantBlock (2, 32, 0.25f));
        EXPECT_EQ (processor->getRmsWindowLength(), static_cast<size_t> (c.length)) << c.rate;
    }
}

TEST (ProcessorRmsWindow, FirstFullScaleBlockReadsAgainstTheInitialEntries)
{
    // The mean is taken over the full window from the first block on, not over the entries written
    // so far. One entry of 1.0 therefore reads 10 log10 (1 / 2205) at 44100 Hz and not 0 dB.
    for (const auto& [rate, expectedDb] : { std::pair { 44100.0, -33.434 }, std::pair { 48000.0, -33.802 } })
    {
        auto processor = preparedProcessor (rate, 256);
        process (*processor, constantBlock (2, 256, 1.0f));
        EXPECT_NEAR (processor->rmsDb.load(), expectedDb, 5e-4) << rate;
    }
}

TEST (ProcessorRmsWindow, SilenceOnAFreshWindowReadsExactlyTheFloor)
{
    auto processor = preparedProcessor (44100.0, 256);
    process (*processor, constantBlock (2, 256, 0.0f));

    // The two floors differ: silence reads -120 as RMS but -70 as a peak.
    EXPECT_EQ (processor->rmsDb.load(), -120.0f);
    EXPECT_EQ (processor->heldPeakDb.load(), -70.0f) << "the block peak of silence";
    EXPECT_EQ (processor->peakDb.load(), -70.0f);
}

TEST (ProcessorRmsWindow, EveryBlockIsOneEntryWhateverItsLength)
{
    auto processor = preparedProcessor (48000.0, 512);

    // The lengths are mixed on purpose: 1288 samples in all, yet five entries of equal weight,
    // with the block of one sample counting as much as one of 512.
    for (const auto length : { 512, 7, 256, 1, 512 })
        process (*processor, constantBlock (2, length, 1.0f));

    EXPECT_EQ (processor->getRmsWriteIndex(), 5u);
    // Five entries of 1.0 among 2400: 10 log10 (5 / 2400).
    EXPECT_NEAR (processor->rmsDb.load(), -26.812, 5e-4);
}

TEST (ProcessorRmsWindow, ANewRateRecreatesTheWindowAndTheSameRateKeepsIt)
{
    auto processor = preparedProcessor (44100.0, 64);

    for (auto i = 0; i < 10; ++i)
        process (*processor, constantBlock (2, 64, 1.0f));

    // A new rate means a new window length, so the window is built afresh at the next block. If
    // the ten earlier blocks had been carried over, the reading would be 10 log10 (11 / 2400),
    // about -23.39.
    processor->prepareToPlay (48000.0, 64);
    process (*processor, constantBlock (2, 64, 1.0f));
    EXPECT_EQ (processor->getRmsWindowLength(), 2400u);
    EXPECT_EQ (processor->getRmsWriteIndex(), 1u);
    EXPECT_NEAR (processor->rmsDb.load(), -33.802, 5e-4) << "the blocks before the new rate are gone";

    const auto runningSum = processor->getRmsRunningSum();
    // Preparing again at an unchanged rate must not lose the window: the sum is the same right
    // after the call, and the next block becomes the second entry.
    processor->prepareToPlay (48000.0, 64);
    EXPECT_EQ (processor->getRmsRunningSum(), runningSum);
    process (*processor, constantBlock (2, 64, 1.0f));
    EXPECT_EQ (processor->getRmsWriteIndex(), 2u);
    EXPECT_NEAR (processor->rmsDb.load(), -30.792, 5e-4) << "two entries of 1.0 among 2400";
}

TEST (ProcessorRmsWindow, BlocksWithoutSamplesOrInputsLeaveTheWindowAsItIs)
{
    auto stereo = preparedProcessor (48000.0, 64);
    auto noInputs = withLayout (0, 2, 48000.0, 64);

    // Runs the same steps on both processors. For the stereo one only the empty block is ignored;
    // for the one without inputs the four ordinary blocks are ignored too, which the checks after
    // the loop confirm.
    for (auto* processor : { stereo.get(), noInputs.get() })
    {
        for (auto i = 0; i < 4; ++i)
            process (*processor, constantBlock (2, 64, 0.5f));

        const auto index = processor->getRmsWriteIndex();
        const auto sum = processor->getRmsRunningSum();
        const auto rms = processor->rmsDb.load();

        process (*processor, constantBlock (2, 0, 0.0f));

        EXPECT_EQ (processor->getRmsWriteIndex(), index);
        EXPECT_EQ (processor->getRmsRunningSum(), sum);
        EXPECT_EQ (processor->rmsDb.load(), rms);
        EXPECT_TRUE (allReadingsFinite (*processor));
    }

    EXPECT_EQ (noInputs->getRmsWriteIndex(), 0u) << "a block with no inputs never enters the window";
    EXPECT_EQ (noInputs->rmsDb.load(), -120.0f);
}

TEST (ProcessorRmsWindow, AtRatesBelowTwentyHertzTheWindowIsTheCurrentBlock)
{
    // At 10 Hz the window has a single entry, so each block replaces the one before and the
    // reading drops at once from 0 to -6.02 and then to -120.
    auto processor = preparedProcessor (10.0, 16);

    process (*processor, constantBlock (2, 16, 1.0f));
    EXPECT_EQ (processor->rmsDb.load(), 0.0f);
    process (*processor, constantBlock (2, 16, 0.5f));
    EXPECT_NEAR (processor->rmsDb.load(), dbOf (0.5f), 1e-5);
    process (*processor, constantBlock (2, 16, 0.0f));
    EXPECT_EQ (processor->rmsDb.load(), -120.0f);
    EXPECT_TRUE (allReadingsFinite (*processor));
}

// A constant block of 0.9 has a mean square whose float rounding always errs the same way, and
// 0.8 one that errs the other way: over a long run the running sum drifts by the sum of those
// errors, enough to hold the reading near -65 dB on silence or to take the mean below zero.
TEST (ProcessorRmsWindow, ReturnsToTheFloorWithinOneWindowAfterALongLoudPassage)
{
    // 50000 blocks go round the 2205 entries more than 22 times, which gives the rounding error of
    // the running sum time to build up.
    constexpr auto loudBlocks = 50000;
    constexpr auto windowLength = 2205;

    for (const auto loudLevel : { 0.9f, 0.8f })
    {
        auto processor = preparedProcessor (44100.0, 16);
        auto loud = constantBlock (2, 16, loudLevel);

        for (auto i = 0; i < loudBlocks; ++i)
            process (*processor, loud);

        auto silence = constantBlock (2, 16, 0.0f);

        // Starts at 1, so it feeds 2204 silent blocks and leaves exactly one loud entry. That
        // entry alone reads about -34.3 dB for 0.9 and -35.4 dB for 0.8, well above the -50
        // checked below.
        for (auto i = 1; i < windowLength; ++i)
        {
            process (*processor, silence);
            ASSERT_FALSE (std::isnan (processor->rmsDb.load())) << loudLevel << " silent block " << i;
        }

        EXPECT_GT (processor->rmsDb.load(), -50.0f) << "one loud entry is still in the window";
        process (*processor, silence);
        EXPECT_EQ (processor->rmsDb.load(), -120.0f) << loudLevel;
        // Exactly zero, not merely close: a leftover of any size would stay in the sum and lift
        // later quiet readings.
        EXPECT_EQ (processor->getRmsRunningSum(), 0.0) << loudLevel;
    }
}

TEST (ProcessorRmsWindow, AQuietTailAfterALongLoudPassageNeverReadsNaN)
{
    auto processor = preparedProcessor (44100.0, 16);
    auto loud = constantBlock (2, 16, 0.8f);

    for (auto i = 0; i < 50000; ++i)
        process (*processor, loud);

    // At 1e-6 the true level is the floor itself, far below the drift left in the sum.
    auto quiet = constantBlock (2, 16, 1e-6f);

    // The first 2205 quiet blocks push out the loud entries, and the remaining 795 run on a window
    // that holds only quiet ones. A sum below zero would give NaN from the logarithm, so each
    // block is checked and not just the last.
    for (auto i = 0; i < 3000; ++i)
    {
        process (*processor, quiet);
        ASSERT_TRUE (std::isfinite (processor->rmsDb.load())) << "quiet block " << i;
    }

    EXPECT_EQ (processor->rmsDb.load(), -120.0f);
}

//==============================================================================
TEST (ProcessorPeak, SmoothsTowardFullScaleBlocksByTheAttackFactor)
{
    struct Case
    {
        double rate;
        std::vector<double> expected;
    };

    // Each block closes the attack factor's share of the gap to the block peak, counted in dB. At
    // 44100 Hz a share of 0.2029 is left over: -70 becomes -14.202, then -2.8814, then -0.5846.
    for (const auto& c : { Case { 44100.0, { -14.202, -2.8814, -0.5846 } }, Case { 48000.0, { -13.1645, -2.4758 } } })
    {
        auto processor = preparedProcessor (c.rate, 256);
        auto fullScale = constantBlock (2, 256, 1.0f);

        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            process (*processor, fullScale);
            EXPECT_NEAR (processor->peakDb.load(), c.expected[i], 1e-4) << c.rate << " block " << i + 1;
            EXPECT_EQ (processor->heldPeakDb.load(), 0.0f) << "hold off: the held peak is the block peak";
        }
    }
}

TEST (ProcessorPeak, BlockPeakHasNoFloorBelowSilence)
{
    auto processor = preparedProcessor (48000.0, 64);
    auto block = constantBlock (2, 64, 0.0f);
    block.setSample (1, 17, -1e-5f);
    process (*processor, block);

    EXPECT_NEAR (processor->heldPeakDb.load(), -100.0f, 1e-4);
}

TEST (ProcessorPeak, DenormalSamplesCountAsSilence)
{
    auto processor = preparedProcessor (48000.0, 64);
    // Constant subnormal samples have a tiny but nonzero magnitude. Taken at face value they would
    // give a peak far below -100 dB; here they must read the same as zeros.
    process (*processor, constantBlock (2, 64, -smallestSubnormal * 1000.0f));

    EXPECT_EQ (processor->heldPeakDb.load(), -70.0f);
    EXPECT_EQ (processor->rmsDb.load(), -120.0f);
}

TEST (ProcessorPeak, TakesTheLargestMagnitudeOverTheInputChannels)
{
    auto processor = preparedProcessor (48000.0, 64);
    // With hold on, peakDb takes the block peak without smoothing, which allows an exact
    // comparison.
    processor->holdPeakEnabled = true;
    auto block = constantBlock (2, 64, 0.1f);
    // The largest magnitude is negative and sits in the last sample of the last channel, so a scan
    // that ignores signs wrongly or stops early would be noticed.
    block.setSample (1, 63, -0.5f);
    process (*processor, block);

    EXPECT_EQ (processor->peakDb.load(), dbOf (0.5f));
}

TEST (ProcessorHold, KeepsRunningMaximaAndRisesAtOnce)
{
    auto processor = preparedProcessor (44100.0, 64);
    processor->holdPeakEnabled = true;

    process (*processor, constantBlock (2, 64, 0.5f));
    EXPECT_EQ (processor->peakDb.load(), dbOf (0.5f)) << "no attack factor while holding";

    // Quieter blocks lose to the maximum, so neither reading falls; the full-scale block that
    // follows must then raise both in one step.
    process (*processor, constantBlock (2, 64, 0.25f));
    process (*processor, constantBlock (2, 64, 0.0f));
    EXPECT_EQ (processor->peakDb.load(), dbOf (0.5f));
    EXPECT_EQ (processor->heldPeakDb.load(), dbOf (0.5f));

    process (*processor, constantBlock (2, 64, 1.0f));
    EXPECT_EQ (processor->peakDb.load(), 0.0f);
    EXPECT_EQ (processor->heldPeakDb.load(), 0.0f);
}

TEST (ProcessorHold, KeepsTheLoudestRmsReading)
{
    // At 10 Hz the window is a single block, so without the hold the reading would fall.
    auto processor = preparedProcessor (10.0, 64);
    processor->holdPeakEnabled = true;

    process (*processor, constantBlock (2, 64, 0.5f));
    const auto loudRms = processor->rmsDb.load();
    EXPECT_NEAR (loudRms, dbOf (0.5f), 1e-5);

    process (*processor, constantBlock (2, 64, 0.25f));
    EXPECT_EQ (processor->rmsDb.load(), loudRms);

    // With hold off the reading follows the window again straight away, about 6 dB lower, although
    // the block is the same as the one before.
    processor->holdPeakEnabled = false;
    process (*processor, constantBlock (2, 64, 0.25f));
    EXPECT_NEAR (processor->rmsDb.load(), dbOf (0.25f), 1e-5);
}

TEST (ProcessorHold, SwitchedOnStartsFromTheLastBlockPeakNotTheSmoothedOne)
{
    auto processor = preparedProcessor (44100.0, 64);
    process (*processor, constantBlock (2, 64, 1.0f));
    ASSERT_NEAR (processor->peakDb.load(), -14.202, 1e-3);

    // The smoothed peak stands at -14.202 here but the held one at 0. The next block peaks at
    // -12.04, so a maximum taken from the smoothed value would read -12.04 instead of 0.
    processor->holdPeakEnabled = true;
    process (*processor, constantBlock (2, 64, 0.25f));
    EXPECT_EQ (processor->peakDb.load(), 0.0f);
}

TEST (ProcessorHold, SwitchedOffReleasesWithinOneBlock)
{
    auto processor = preparedProcessor (44100.0, 64);
    processor->holdPeakEnabled = true;
    process (*processor, constantBlock (2, 64, 1.0f));

    processor->holdPeakEnabled = false;
    process (*processor, constantBlock (2, 64, 0.5f));

    const auto blockPeak = dbOf (0.5f);
    // The release factor closes nearly the whole gap in one block. From 0 toward -6.02 about 6.02
    // x 1.5e-5 = 9e-5 dB remains, within the permitted 1.2e-4.
    EXPECT_LE (std::abs (processor->peakDb.load() - blockPeak), 2e-5f * std::abs (blockPeak));
    EXPECT_EQ (processor->heldPeakDb.load(), blockPeak);
}

TEST (ProcessorHold, ResetRestartsThePeakButTheNextBlockBringsBackTheHeldRms)
{
    // A one-block window, so the quieter block after the reset has a lower RMS of its own.
    auto processor = preparedProcessor (10.0, 64);
    processor->holdPeakEnabled = true;

    for (auto i = 0; i < 3; ++i)
        process (*processor, constantBlock (2, 64, 1.0f));

    const auto heldRms = processor->rmsDb.load();
    processor->reset();
    // The RMS maximum is kept apart from the published reading. reset() lowers only the reading,
    // so the next block, about -18.06 dB by itself, shows the old 0 dB again. The peak has no such
    // second store and restarts from the new block.
    EXPECT_EQ (processor->rmsDb.load(), -70.0f);
    EXPECT_EQ (processor->peakDb.load(), -70.0f);

    process (*processor, constantBlock (2, 64, 0.125f));
    EXPECT_EQ (processor->rmsDb.load(), heldRms);
    EXPECT_EQ (processor->peakDb.load(), dbOf (0.125f));
    EXPECT_EQ (processor->heldPeakDb.load(), dbOf (0.125f));
}

TEST (ProcessorPeak, ABlockWithoutSamplesCountsAsASilentPeak)
{
    auto processor = preparedProcessor (44100.0, 64);
    processor->holdPeakEnabled = true;
    process (*processor, constantBlock (2, 64, 1.0f));

    process (*processor, constantBlock (2, 0, 0.0f));
    EXPECT_EQ (processor->peakDb.load(), 0.0f) << "with hold on -70 simply loses to the maximum";

    processor->holdPeakEnabled = false;
    // The silent peak of -70 now goes through the release factor: starting from 0, the reading
    // becomes -70 x 0.999985 = -69.99894, while the held peak takes -70 directly.
    process (*processor, constantBlock (2, 0, 0.0f));
    EXPECT_NEAR (processor->peakDb.load(), -69.99894, 1e-4);
    EXPECT_EQ (processor->heldPeakDb.load(), -70.0f);
}

//==============================================================================
TEST (ProcessorAudio, PassesTheBlockThroughBitExact)
{
    auto processor = preparedProcessor (48000.0, 256);
    // Noise up to 1.5 goes beyond full scale, so clipping would show as well. The special values
    // written next must pass through too, although the meters treat them as silence.
    auto block = bufferOf (2, [] (int channel) { return noise (256, 1.5f, static_cast<unsigned> (7 + channel)); });
    block.setSample (0, 3, notANumber);
    block.setSample (1, 4, infinity);
    block.setSample (1, 5, smallestSubnormal);

    juce::AudioBuffer<float> original;
    // processBlock works in place, so the comparison needs a copy taken beforehand.
    original.makeCopyOf (block);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 10);
    processor->processBlock (block, midi);

    // Compares bytes because NaN is unequal to itself, and because the subnormal sample must not
    // turn into zero.
    for (auto channel = 0; channel < 2; ++channel)
        EXPECT_EQ (std::memcmp (block.getReadPointer (channel), original.getReadPointer (channel),
                                256 * sizeof (float)),
                   0)
            << channel;

    EXPECT_EQ (midi.getNumEvents(), 1);
}

TEST (ProcessorAudio, ClearsOutputsBeyondTheInputsAndLeavesTheInputsAlone)
{
    auto processor = withLayout (1, 2, 48000.0, 64);
    ASSERT_EQ (processor->getTotalNumInputChannels(), 1);
    ASSERT_EQ (processor->getTotalNumOutputChannels(), 2);

    // The second channel starts out filled with 0.75, which stands for whatever the host left in
    // an output without an input.
    auto block = constantBlock (2, 64, 0.75f);
    process (*processor, block);

    EXPECT_EQ (block.getMagnitude (1, 0, 64), 0.0f);
    // When minimum and maximum are both 0.75, no sample of the input channel has changed.
    EXPECT_EQ (juce::FloatVectorOperations::findMinAndMax (block.getReadPointer (0), 64),
               juce::Range<float> (0.75f, 0.75f));
}

TEST (ProcessorAudio, MonoLayoutMetersTheOneChannel)
{
    auto processor = makeProcessor();
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    {
        LogCapture quiet;
        ASSERT_TRUE (processor->setBusesLayout (mono));
    }

    // The second run prepares again at the same rate. That returns the analysis copy to two
    // channels, so the block has to reshape it to one again, but keeps the RMS window, which is
    // why two entries are counted at the end.
    for (auto run = 0; run < 2; ++run)
    {
        processor->prepareToPlay (48000.0, 512);
        EXPECT_EQ (processor->getAnalysisBuffer().getNumChannels(), 2);

        processor->holdPeakEnabled = true;
        process (*processor, constantBlock (1, 512, 0.5f));
        EXPECT_EQ (processor->getAnalysisBuffer().getNumChannels(), 1);
        EXPECT_EQ (processor->getAnalysisBuffer().getNumSamples(), 512);
        EXPECT_EQ (processor->peakDb.load(), dbOf (0.5f));
    }

    // Two blocks of mean square 0.25 among 2400 entries.
    EXPECT_NEAR (processor->rmsDb.load(), 10.0 * std::log10 (0.5 / 2400.0), 5e-4);
}

TEST (ProcessorAudio, TheCopyFollowsTheShapeOfEachBlock)
{
    auto processor = preparedProcessor (48000.0, 512);

    // Covers shrinking, an empty block, growing past the prepared 512 samples and coming back; the
    // copy must match each block and not the prepared size.
    for (const auto length : { 256, 512, 0, 1024, 512 })
    {
        process (*processor, constantBlock (2, length, 0.5f));
        EXPECT_EQ (processor->getAnalysisBuffer().getNumSamples(), length);
        EXPECT_EQ (processor->getAnalysisBuffer().getNumChannels(), 2);
    }
}

TEST (ProcessorAudio, NonFiniteSamplesCountAsSilenceAndTheReadingsRecover)
{
    auto processor = preparedProcessor (48000.0, 64);
    // Hold makes the test stricter: an infinite value that once reached a maximum would never
    // leave it.
    processor->holdPeakEnabled = true;

    for (const auto bad : { notANumber, infinity, -infinity })
    {
        auto block = constantBlock (2, 64, 0.25f);
        // One bad sample in each channel leaves 126 good ones out of 128, which is where the
        // 126/128 in the expected RMS comes from. The peak still comes from the good samples.
        block.setSample (0, 10, bad);
        block.setSample (1, 0, bad);
        process (*processor, block);

        EXPECT_TRUE (allReadingsFinite (*processor)) << bad;
        EXPECT_EQ (processor->peakDb.load(), dbOf (0.25f)) << bad;
    }

    // Three blocks of mean square 0.0625 x 126/128 among 2400 entries.
    EXPECT_NEAR (processor->rmsDb.load(), 10.0 * std::log10 (3.0 * 0.0625 * 126.0 / 128.0 / 2400.0), 1e-4);

    auto allBad = constantBlock (2, 64, infinity);
    process (*processor, allBad);
    EXPECT_TRUE (allReadingsFinite (*processor));

    // Turning hold off sends the next block through the smoothing, which starts from the previous
    // readings, so these must have stayed finite as well.
    processor->holdPeakEnabled = false;
    process (*processor, constantBlock (2, 64, 0.5f));
    EXPECT_TRUE (allReadingsFinite (*processor));
}
