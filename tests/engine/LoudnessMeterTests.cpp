/*
 * Drives LoudnessMeter through processBlock and checks what accumulates over many blocks: the
 * history, the short-term and integrated results, the error flag and the storage. Expected values
 * are recomputed from the meter's own history by powerMeanLufs, with a predicate that states which
 * entries should count, so a test isolates the gating from the filtering. Most signals are tones
 * scaled to a wanted loudness or seeded noise. An error stays set and blocks further processing
 * until reset, which also starts a new measurement.
 */
#include "engine/LoudnessMeter.h"
#include "processor/VelkorMeterSettings.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace testsignals;

namespace
{
// Goes through the full path, so the block is filtered, stored in the history and followed by an
// update of both results, unless the error flag is set.
void feed (LoudnessMeter& meter, const Block& block)
{
    meter.processBlock (block.channels(), block.numChannels(), block.numSamples());
}

// Power mean in LUFS of the history entries selected by the predicate, computed from scratch.
template <typename Predicate>
double powerMeanLufs (const std::vector<LoudnessHistoryEntry>& entries, Predicate selected)
{
    double sum = 0.0;
    int count = 0;
    for (const auto& e : entries)
        if (selected (e))
        {
            // Loudness values must be averaged as powers, not decibels. The fixed -0.691 offset
            // can stay in, because a common factor passes through the mean unchanged.
            sum += std::pow (10.0, e.loudnessLufs / 10.0);
            ++count;
        }
    // If the predicate selects nothing this is 0 / 0 and returns NaN, which no EXPECT_NEAR
    // accepts, so callers need at least one matching entry.
    return 10.0 * std::log10 (sum / count);
}

// A 1 kHz sine whose block loudness at the given rate is close to the target (1 s blocks): a
// peak of 0.1 reads -23 LUFS.
std::vector<float> toneAtLoudness (double targetLufs, double sampleRate, int numSamples)
{
    // The divisor is 20 because the target scales an amplitude: -20 LUFS asks for a peak of 0.1 x
    // 10^(3/20), about 0.141.
    return sine (1000.0, 0.1 * std::pow (10.0, (targetLufs + 23.0) / 20.0), sampleRate, numSamples);
}

// A meter fed one-second 1 kHz tones whose block loudness is close to each listed value.
std::unique_ptr<LoudnessMeter> meterWithBlocksAt (std::initializer_list<double> lufs,
                                                  LoudnessMeterSettings settings = velkorMeterSettings())
{
    // One meter takes all the tones in turn, so each block starts with the filter states of the
    // one before. That is why the stored loudness is only close to the listed value.
    auto meter = std::make_unique<LoudnessMeter> (48000.0, settings);
    for (const auto l : lufs)
        feed (*meter, Block ({ toneAtLoudness (l, 48000.0, 48000) }));
    return meter;
}
} // namespace

TEST (LoudnessMeter, ConstructionRecordsTheRateAndStartsAtMinus70)
{
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    EXPECT_FALSE (meter.getHasError());
    EXPECT_TRUE (meter.getLastError().isEmpty());
    EXPECT_EQ (meter.getSampleRate(), 48000.0);
    EXPECT_EQ (meter.getShortTermLufs(), -70.0f);
    EXPECT_EQ (meter.getIntegratedLufs(), -70.0f);
    EXPECT_TRUE (meter.getHistory().empty());
    EXPECT_EQ (meter.getSettings().targetLoudness, -23.0);
}

// Values 1 Hz outside each limit are refused and the limits themselves are accepted. A refused
// meter reports the rate as a whole number and has no scratch buffer.
TEST (LoudnessMeter, RateLimitsAreInclusive)
{
    struct Case
    {
        double rate;
        bool refused;
        const char* text;
    };
    const Case cases[] = { { 44100.0, false, "" },
                           { 192000.0, false, "" },
                           { 44099.0, true, "Unsupported sample rate: 44099" },
                           { 192001.0, true, "Unsupported sample rate: 192001" },
                           { 32000.0, true, "Unsupported sample rate: 32000" },
                           { 22050.0, true, "Unsupported sample rate: 22050" } };

    for (const auto& c : cases)
    {
        LoudnessMeter meter (c.rate, velkorMeterSettings());
        EXPECT_EQ (meter.getHasError(), c.refused) << c.rate;
        EXPECT_EQ (meter.getLastError(), juce::String (c.text)) << c.rate;
        EXPECT_EQ (meter.getScratchSize(), c.refused ? 0u : 2048u) << c.rate;
    }
}

// The constructor's error flag already blocks the first call, which also replaces the message
// about the rate with the one for invalid input.
TEST (LoudnessMeter, RefusedRateRefusesBlocksUntilResetThenStaysAtMinus70)
{
    LoudnessMeter meter (32000.0, velkorMeterSettings());
    const Block loud ({ noise (1024, 1.0f, 1), noise (1024, 1.0f, 2) });

    feed (meter, loud);
    EXPECT_TRUE (meter.getHistory().empty());
    EXPECT_EQ (meter.getLastError(), "Invalid input parameters");

    // Reset clears the flag but does not give the meter usable coefficients. Blocks are then
    // stored, yet each reads exactly -70 and fails the gate, so both results stay put.
    meter.reset();
    EXPECT_FALSE (meter.getHasError());
    for (int i = 0; i < 10; ++i)
        feed (meter, loud);
    EXPECT_EQ (meter.getHistory().size(), 10u);
    EXPECT_EQ (meter.getShortTermLufs(), -70.0f);
    EXPECT_EQ (meter.getIntegratedLufs(), -70.0f);
}

// Each case spoils one argument and keeps the others valid, so every check has to work by itself.
TEST (LoudnessMeter, InvalidBlockFreezesEverythingUntilReset)
{
    const auto samples = noise (480, 0.5f, 3);
    const float* one[] = { samples.data() };

    struct Case
    {
        const char* name;
        const float* const* channels;
        int numChannels;
        int numSamples;
    };
    const Case cases[] = {
        { "no samples", one, 1, 0 },
        { "no channels", one, 0, 480 },
        { "null array", nullptr, 1, 480 },
        { "negative count", one, 1, -5 },
    };

    for (const auto& c : cases)
    {
        LoudnessMeter meter (48000.0, velkorMeterSettings());
        feed (meter, Block ({ samples }));
        const auto shortTerm = meter.getShortTermLufs();
        const auto integrated = meter.getIntegratedLufs();
        // This is a copy and not a reference, so it keeps the values from before the refused
        // calls.
        const auto states = meter.getFilterState (0);

        meter.processBlock (c.channels, c.numChannels, c.numSamples);
        EXPECT_TRUE (meter.getHasError()) << c.name;
        EXPECT_EQ (meter.getLastError(), "Invalid input parameters") << c.name;

        // A valid block is refused too while the flag is set.
        feed (meter, Block ({ noise (480, 0.9f, 4) }));
        EXPECT_EQ (meter.getHistory().size(), 1u) << c.name;
        EXPECT_EQ (meter.getTotalSamples(), 480) << c.name;
        EXPECT_EQ (meter.getShortTermLufs(), shortTerm) << c.name;
        EXPECT_EQ (meter.getIntegratedLufs(), integrated) << c.name;
        // Noise at another level would change the last output of stage 2 if the refused block were
        // filtered at all.
        EXPECT_EQ (meter.getFilterState (0)[1].y1, states[1].y1) << c.name;

        meter.reset();
        EXPECT_FALSE (meter.getHasError()) << c.name;
        EXPECT_TRUE (meter.getLastError().isEmpty()) << c.name;
        feed (meter, Block ({ samples }));
        EXPECT_EQ (meter.getHistory().size(), 1u) << c.name;
    }
}

// A single entry passes both gates, since the relative threshold lies 10 LU below the entry
// itself. The results come back through a power and a logarithm, hence the small tolerance.
TEST (LoudnessMeter, FirstLoudBlockGivesBothResults)
{
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    feed (meter, Block ({ noise (4800, 0.3f, 5) }));

    const auto block = meter.getHistory().back().loudnessLufs;
    EXPECT_GT (block, -70.0f);
    EXPECT_NEAR (meter.getShortTermLufs(), block, 1e-4f);
    EXPECT_NEAR (meter.getIntegratedLufs(), block, 1e-4f);
    // An entry records the sample count at the start of its block, before the total advances to
    // 4800.
    EXPECT_EQ (meter.getHistory().back().startSample, 0);
    EXPECT_EQ (meter.getTotalSamples(), 4800);
}

// Only entries above -70 pass the gate. Silence is stored at exactly -70, so no entry counts and
// both results fall back to the gate value.
TEST (LoudnessMeter, SilentBlocksFailTheStrictGate)
{
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    for (int i = 0; i < 20; ++i)
        feed (meter, Block ({ std::vector<float> (512, 0.0f), std::vector<float> (512, 0.0f) }));

    EXPECT_EQ (meter.getHistory().back().loudnessLufs, -70.0f);
    EXPECT_EQ (meter.getShortTermLufs(), -70.0f);
    EXPECT_EQ (meter.getIntegratedLufs(), -70.0f);
}

// The powers 0.01, 0.00316 and 0.0001 average to about -23.5, which puts the second threshold near
// -33.5. The -40 block drops out, and the remaining two average to about -21.8.
TEST (LoudnessMeter, RelativeGateDropsBlocksTenLuBelowTheFirstPass)
{
    const auto meter = meterWithBlocksAt ({ -20.0, -25.0, -40.0 });
    const auto& h = meter->getHistory();

    const auto firstPass = powerMeanLufs (h, [] (const auto& e) { return e.loudnessLufs > -70.0; });
    const auto expected = powerMeanLufs (h, [firstPass] (const auto& e) { return e.loudnessLufs > firstPass - 10.0; });
    EXPECT_NEAR (firstPass, -23.5, 0.1);
    EXPECT_NEAR (meter->getIntegratedLufs(), expected, 1e-4);
    EXPECT_NEAR (meter->getIntegratedLufs(), -21.8, 0.1);
}

TEST (LoudnessMeter, SecondPassIgnoresTheAbsoluteGate)
{
    // Pass 1 sees only the -65 blocks (G = -65, T = -75), so pass 2 takes the -72 blocks too.
    const auto meter = meterWithBlocksAt ({ -65.0, -72.0, -65.0, -72.0 });
    // All four blocks count: the mean of 10^-6.5 and 10^-7.2 is about 1.9e-7, or -67.2. Keeping
    // the absolute gate in pass 2 would give -65.
    EXPECT_NEAR (meter->getIntegratedLufs(), -67.2, 0.1);

    // Silent blocks, stored at exactly -70, enter pass 2 when the first pass is below -60.
    LoudnessMeter withSilence (48000.0, velkorMeterSettings());
    feed (withSilence, Block ({ std::vector<float> (48000, 0.0f) }));
    feed (withSilence, Block ({ toneAtLoudness (-65.0, 48000.0, 48000) }));
    ASSERT_EQ (withSilence.getHistory().front().loudnessLufs, -70.0f);
    const auto tone = withSilence.getHistory().back().loudnessLufs;
    // The silent block contributes 10^-7, the power of -70, and counts as a full entry in the
    // divisor.
    EXPECT_NEAR (withSilence.getIntegratedLufs(),
                 10.0 * std::log10 ((std::pow (10.0, tone / 10.0) + std::pow (10.0, -7.0)) / 2.0), 1e-4);
}

// Without gating the integrated value is not computed at all, while short-term loudness still is:
// the mean of 0.01 and 0.001 gives about -22.6.
TEST (LoudnessMeter, GatingDisabledPinsIntegratedAtTheGateOnly)
{
    auto settings = velkorMeterSettings();
    settings.gatingEnabled = false;
    const auto meter = meterWithBlocksAt ({ -20.0, -30.0 }, settings);

    EXPECT_EQ (meter->getIntegratedLufs(), -70.0f);
    EXPECT_NEAR (meter->getShortTermLufs(), 10.0 * std::log10 ((1.0e-2 + 1.0e-3) / 2.0), 0.1);
}

// The mean is taken per entry and not per second. Blocks near -20 and -26 give about -22.0,
// whereas weighting by duration would give about -20.3.
TEST (LoudnessMeter, BlocksOfDifferentLengthsWeighTheSame)
{
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    feed (meter, Block ({ toneAtLoudness (-20.0, 48000.0, 48000) }));
    feed (meter, Block ({ toneAtLoudness (-26.0, 48000.0, 4800) }));

    const auto& h = meter.getHistory();
    const auto mean = powerMeanLufs (h, [] (const auto&) { return true; });
    EXPECT_NEAR (meter.getIntegratedLufs(), mean, 1e-4);
    EXPECT_NEAR (meter.getShortTermLufs(), mean, 1e-4);
}

// The results must drop back to -70 inside reset, without waiting for the next block to recompute
// them.
TEST (LoudnessMeter, ResetStartsANewMeasurementAtOnce)
{
    const auto measured = meterWithBlocksAt ({ -20.0, -20.0 });
    auto& meter = *measured;
    meter.reset();

    EXPECT_EQ (meter.getShortTermLufs(), -70.0f);
    EXPECT_EQ (meter.getIntegratedLufs(), -70.0f);
    EXPECT_TRUE (meter.getHistory().empty());
    EXPECT_EQ (meter.getTotalSamples(), 0);
    EXPECT_EQ (meter.getFilterState (0)[0].y1, 0.0);

    feed (meter, Block ({ noise (100, 0.5f, 6) }));
    EXPECT_EQ (meter.getHistory().front().startSample, 0);
}

TEST (LoudnessMeter, ShortTermWindowIncludesTheEntryExactlyThreeSecondsOld)
{
    // 1000-sample blocks at 48 kHz: the first block is 144000 samples old at block 145.
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    const auto quiet = toneAtLoudness (-40.0, 48000.0, 1000);
    feed (meter, Block ({ toneAtLoudness (-10.0, 48000.0, 1000) }));
    // The last of these blocks starts at sample 144000, which makes the loud first block exactly 3
    // s old, and the window keeps an entry of that age.
    for (int i = 1; i < 145; ++i)
        feed (meter, Block ({ quiet }));

    const auto withLoudBlock = meter.getShortTermLufs();
    EXPECT_NEAR (withLoudBlock, powerMeanLufs (meter.getHistory(), [] (const auto&) { return true; }), 1e-4);

    // This block starts at 145000, so the loud entry leaves the window although it is still in the
    // history. The reading falls from about -31 to near -40.
    feed (meter, Block ({ quiet }));
    const auto& h = meter.getHistory();
    const auto withoutFirst = powerMeanLufs (h, [&h] (const auto& e) { return e.startSample > h.front().startSample; });
    EXPECT_NEAR (meter.getShortTermLufs(), withoutFirst, 1e-4);
    EXPECT_LT (meter.getShortTermLufs(), withLoudBlock - 5.0f);
}

TEST (LoudnessMeter, LongBlocksMakeTheHistorySawTooth)
{
    // 512-sample blocks at 48 kHz: each time the history reaches 1000 entries the entries older
    // than 3.3 s (158400 samples) go, leaving 310.
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    std::vector<size_t> sizes;
    int64_t oldestAfterFirstPrune = -1;
    for (int i = 0; i < 2400; ++i)
    {
        // The level climbs with the block number, so a window one entry too long or too short
        // would change the mean.
        feed (meter, Block ({ noise (512, 0.1f + 0.0003f * (float) (i % 1000), (unsigned) i) }));
        sizes.push_back (meter.getHistory().size());
        if (i == 999)
            oldestAfterFirstPrune = meter.getHistory().front().startSample;
    }

    EXPECT_EQ (sizes[998], 999u);
    EXPECT_EQ (sizes[999], 310u);
    // Growing from 310 entries back to 1000 takes 690 blocks, so the size peaks at 999 one block
    // before the second prune.
    EXPECT_EQ (sizes[999 + 689], 999u);
    EXPECT_EQ (sizes[999 + 690], 310u);
    EXPECT_EQ (oldestAfterFirstPrune, 690 * 512); // the first start at or after 999 x 512 - 158400

    // Short-term loudness covers the newest 282 entries (281 x 512 <= 144000 < 282 x 512).
    const auto& h = meter.getHistory();
    const auto newest = h.back().startSample;
    EXPECT_NEAR (meter.getShortTermLufs(),
                 powerMeanLufs (h, [newest] (const auto& e) { return newest - e.startSample <= 281 * 512; }), 1e-4);
    EXPECT_NEAR (meter.getIntegratedLufs(),
                 powerMeanLufs (h, [] (const auto&) { return true; }), 0.5); // relative gate keeps all of them
}

TEST (LoudnessMeter, ShortBlocksKeepTheLastThousand)
{
    // 128-sample blocks: 3.3 s never passes within 1000 blocks, so the cap alone bounds the history
    // and the short-term loudness covers only 2.67 s.
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    // The loud blocks are exactly the first 500, the ones the cap must have removed by the end.
    // Had they stayed, they would raise the mean.
    for (int i = 0; i < 1500; ++i)
        feed (meter, Block ({ noise (128, i < 500 ? 0.9f : 0.05f, (unsigned) i) }));

    const auto& h = meter.getHistory();
    EXPECT_EQ (h.size(), 1000u);
    // After 1500 blocks the oldest of the last 1000 is number 500, which starts at sample 64000.
    EXPECT_EQ (h.front().startSample, 500 * 128);
    EXPECT_NEAR (meter.getShortTermLufs(), powerMeanLufs (h, [] (const auto&) { return true; }), 1e-4);
}

TEST (LoudnessMeter, HistoryStorageIsReservedUpFront)
{
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    ASSERT_GE (meter.getHistory().capacity(), 1000u);
    // An unchanged data pointer at the end shows that neither running at the cap nor reset moved
    // the history to new storage.
    const auto* storage = meter.getHistory().data();

    for (int i = 0; i < 3000; ++i)
        feed (meter, Block ({ noise (64, 0.5f, 1), noise (64, 0.5f, 2) }));
    meter.reset();
    // A block of 2048 samples just fits the initial scratch, so this must not grow it.
    feed (meter, Block ({ noise (2048, 0.5f, 3), noise (2048, 0.5f, 4) }));

    EXPECT_EQ (meter.getHistory().data(), storage);
    EXPECT_EQ (meter.getScratchSize(), 2048u);
}

TEST (LoudnessMeter, NotANumberEntriesEnterNoMean)
{
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    feed (meter, Block ({ noise (4800, 0.5f, 7) }));
    const auto finite = meter.getHistory().back().loudnessLufs;
    auto poisoned = noise (4800, 0.5f, 8);
    // One infinite sample makes the next filter step subtract infinity from infinity, so this
    // block and all that follow it become NaN.
    poisoned[10] = infinity;
    feed (meter, Block ({ poisoned }));
    feed (meter, Block ({ noise (4800, 0.5f, 9) }));

    EXPECT_TRUE (std::isnan (meter.getHistory().back().loudnessLufs));
    // A NaN compares false with any gate, so the poisoned entries join neither the sum nor the
    // count, and the first block alone sets both results.
    EXPECT_NEAR (meter.getShortTermLufs(), finite, 1e-4f);
    EXPECT_NEAR (meter.getIntegratedLufs(), finite, 1e-4f);
}
