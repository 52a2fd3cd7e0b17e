/*
 * Checks the filtering and single-block loudness of LoudnessMeter against expectations that can be
 * worked out by hand. The coefficient tests read the two biquad stages through their getters and
 * evaluate the transfer function, while the block tests send generated signals through
 * computeBlockLoudness and inspect the returned value or the filter states left behind. A meter
 * carries its filter states from one call to the next, so a test that needs a clean start builds a
 * new meter or calls reset. Tolerances appear where a sine or a rounded curve makes the expected
 * value approximate.
 */
#include "engine/LoudnessMeter.h"
#include "processor/VelkorMeterSettings.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>

#if JUCE_INTEL
 #include <xmmintrin.h>
#endif

using namespace testsignals;

namespace
{
// Calls computeBlockLoudness directly, so the result is one block's loudness without gating over
// earlier blocks. The call still advances the filter states, which is why some tests drop the
// result and look only at the states.
float loudnessOf (LoudnessMeter& meter, const Block& block)
{
    return meter.computeBlockLoudness (block.channels(), block.numChannels(), block.numSamples());
}

// Evaluates the biquad on the unit circle, where z1 is a delay of one sample and the leading
// denominator coefficient is taken as 1. At 0 Hz z1 is 1, so the gain is b0 + b1 + b2 over 1 + a1
// + a2.
double magnitudeDb (const BiquadCoefficients& c, double frequencyHz, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequencyHz / sampleRate);
    const auto h = (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1);
    return 20.0 * std::log10 (std::abs (h));
}

// Compares representations, not values: +0.0 and -0.0 differ here, and a NaN matches another NaN
// with the same bit pattern.
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

bool sameStates (const std::array<BiquadState, 2>& a, const std::array<BiquadState, 2>& b)
{
    for (size_t s = 0; s < 2; ++s)
        if (! sameBits (a[s].x1, b[s].x1) || ! sameBits (a[s].x2, b[s].x2) || ! sameBits (a[s].y1, b[s].y1)
            || ! sameBits (a[s].y2, b[s].y2))
            return false;
    return true;
}

bool statesAreZero (const std::array<BiquadState, 2>& s)
{
    return sameStates (s, {});
}
} // namespace

// Exact bits are demanded, so a coefficient that differs only in its last binary digit fails even
// though the response would look the same.
TEST (KWeighting, CoefficientsAt48kAreTheTableValuesBitForBit)
{
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    const auto& s1 = meter.getStage1();
    const auto& s2 = meter.getStage2();

    EXPECT_TRUE (sameBits (s1.b0, 1.5351248595869700));
    EXPECT_TRUE (sameBits (s1.b1, -2.6916961894063798));
    EXPECT_TRUE (sameBits (s1.b2, 1.1983928108528501));
    EXPECT_TRUE (sameBits (s1.a1, -1.6906592931824100));
    EXPECT_TRUE (sameBits (s1.a2, 0.73248077421585001));
    EXPECT_TRUE (sameBits (s2.b0, 1.0));
    EXPECT_TRUE (sameBits (s2.b1, -2.0));
    EXPECT_TRUE (sameBits (s2.b2, 1.0));
    EXPECT_TRUE (sameBits (s2.a1, -1.9900474548339799));
    EXPECT_TRUE (sameBits (s2.a2, 0.99007225036621005));
}

TEST (KWeighting, ResponseAt48kMatchesTheStandardCurve)
{
    struct Point
    {
        double hz, stage1Db, stage2Db;
    };
    // The last row lies 1 Hz below half the sample rate, so the table covers the range right up to
    // its top end.
    const Point curve[] = {
        { 20, 0.0, -13.3 },
        { 38, 0.0, -6.0 },
        { 60, 0.0, -2.9 },
        { 100, 0.0, -1.1 },
        { 200, 0.0, -0.3 },
        { 500, 0.0, 0.0 },
        { 1000, 0.7, 0.0 },
        { 1500, 2.0, 0.0 },
        { 2000, 3.0, 0.0 },
        { 3000, 3.8, 0.0 },
        { 5000, 4.0, 0.0 },
        { 10000, 4.0, 0.0 },
        { 23999, 4.0, 0.0 },
    };
    LoudnessMeter meter (48000.0, velkorMeterSettings());

    for (const auto& p : curve)
    {
        EXPECT_NEAR (magnitudeDb (meter.getStage1(), p.hz, 48000.0), p.stage1Db, 0.05) << p.hz << " Hz";
        EXPECT_NEAR (magnitudeDb (meter.getStage2(), p.hz, 48000.0), p.stage2Db, 0.05) << p.hz << " Hz";
    }
    // At 0 Hz both the numerator and the denominator of stage 1 sum to about 0.0418215, which
    // gives a gain of 1, or 0 dB.
    EXPECT_NEAR (magnitudeDb (meter.getStage1(), 0.0, 48000.0), 0.0, 1e-9);
    // The stage 2 numerator is 1 - 2 + 1 = 0 at 0 Hz, so the logarithm yields minus infinity,
    // which satisfies this bound.
    EXPECT_LT (magnitudeDb (meter.getStage2(), 0.0, 48000.0), -200.0);
}

class KWeightingAtRate : public ::testing::TestWithParam<double>
{
};

TEST_P (KWeightingAtRate, EachStageFollowsThe48kResponseWithinTwoHundredthsOfADecibel)
{
    const auto rate = GetParam();
    LoudnessMeter reference (48000.0, velkorMeterSettings());
    LoudnessMeter meter (rate, velkorMeterSettings());
    // A refused rate leaves all coefficients at zero, and the comparisons below would then be made
    // against minus infinity, so the test stops here.
    ASSERT_FALSE (meter.getHasError());

    // The frequencies all stay below 22050 Hz, half of the lowest rate tested.
    for (const double hz : { 20.0, 38.0, 60.0, 100.0, 200.0, 500.0, 1000.0, 1500.0, 2000.0, 3000.0, 5000.0, 10000.0 })
    {
        EXPECT_NEAR (magnitudeDb (meter.getStage1(), hz, rate), magnitudeDb (reference.getStage1(), hz, 48000.0), 0.02)
            << hz << " Hz";
        EXPECT_NEAR (magnitudeDb (meter.getStage2(), hz, rate), magnitudeDb (reference.getStage2(), hz, 48000.0), 0.02)
            << hz << " Hz";
    }
}

TEST_P (KWeightingAtRate, ReferenceToneReadsMinus23AndTheSameAsAt48k)
{
    // A 1 kHz sine of peak 0.1, one second, mono: the calibration point of the standard.
    const auto rate = GetParam();
    // One second at any rate holds 1000 whole cycles of the tone, so no partial cycle shifts the
    // mean.
    const auto samples = static_cast<int> (rate);
    LoudnessMeter meter (rate, velkorMeterSettings());
    LoudnessMeter reference (48000.0, velkorMeterSettings());

    const auto loudness = loudnessOf (meter, Block ({ sine (1000.0, 0.1, rate, samples) }));
    const auto at48k = loudnessOf (reference, Block ({ sine (1000.0, 0.1, 48000.0, 48000) }));
    // The mean square of the sine is 0.1 x 0.1 / 2 = 0.005, or -23.01 dB; the filter gain of about
    // 0.7 dB at 1 kHz and the -0.691 offset nearly cancel, leaving about -23.0.
    EXPECT_NEAR (loudness, -23.0, 0.05);
    EXPECT_NEAR (loudness, at48k, 0.01);
}

// Both ends of the accepted range are included, along with 50000 and 150000, so the filter design
// cannot depend on a short list of common rates.
INSTANTIATE_TEST_SUITE_P (AcceptedRates, KWeightingAtRate,
                          ::testing::Values (44100.0, 48000.0, 50000.0, 88200.0, 96000.0, 150000.0, 176400.0, 192000.0));

// A mean square of zero has no finite logarithm, so silence has to come back as exactly the gate
// value.
TEST (BlockLoudness, SilenceYieldsTheAbsoluteGateAndLeavesStatesAtZero)
{
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    const Block silence ({ std::vector<float> (512, 0.0f), std::vector<float> (512, 0.0f) });

    EXPECT_EQ (loudnessOf (meter, silence), -70.0f);
    EXPECT_TRUE (statesAreZero (meter.getFilterState (0)));
    EXPECT_TRUE (statesAreZero (meter.getFilterState (1)));
}

// From zero states the first output of stage 1 is b0 times the input, and stage 2 passes it on
// unchanged because its own b0 is 1. The mean square is therefore b0 squared, about 2.357, which
// reads about 3.03 LUFS.
TEST (BlockLoudness, OneSampleGivesTheSquareOfStageOneGain)
{
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    const auto b0 = meter.getStage1().b0;
    const auto expected = static_cast<float> (10.0 * std::log10 (b0 * b0) - 0.691);

    EXPECT_EQ (loudnessOf (meter, Block ({ std::vector<float> { 1.0f } })), expected);
}

TEST (BlockLoudness, SilenceThresholdIncludesOneTrillionth)
{
    // The largest one-sample input whose filtered square is at most 1e-12 reads as the gate; the
    // next float up lands just above the threshold, far below the gate.
    LoudnessMeter probe (48000.0, velkorMeterSettings());
    const auto b0 = probe.getStage1().b0;
    const auto squareOf = [b0] (float x) { const auto y = b0 * static_cast<double> (x); return y * y; };

    // Rounding to float can put the starting value on either side of the limit, so the first loop
    // steps down until the square fits and the second steps up while the next float still fits.
    auto x = static_cast<float> (1.0e-6 / b0);
    while (squareOf (x) > 1.0e-12)
        x = std::nextafter (x, 0.0f);
    while (squareOf (std::nextafter (x, 1.0f)) <= 1.0e-12)
        x = std::nextafter (x, 1.0f);

    LoudnessMeter atThreshold (48000.0, velkorMeterSettings());
    EXPECT_EQ (loudnessOf (atThreshold, Block ({ std::vector<float> { x } })), -70.0f);

    // A second meter is used because the first one's filter states already hold the previous
    // sample. The expected value is 10 x log10 (1e-12) - 0.691 = -120.691.
    LoudnessMeter aboveThreshold (48000.0, velkorMeterSettings());
    EXPECT_NEAR (loudnessOf (aboveThreshold, Block ({ std::vector<float> { std::nextafter (x, 1.0f) } })), -120.691f, 1e-3f);
}

// Channel numbers are zero-based. The weight of 1.41 multiplies energy, so it raises the reading
// by 10 x log10 (1.41), about 1.49 dB.
TEST (BlockLoudness, ChannelsThreeAndFourWeigh141AndAllOthersOne)
{
    const auto tone = sine (1000.0, 0.1, 48000.0, 4800);
    LoudnessMeter mono (48000.0, velkorMeterSettings());
    const auto monoLoudness = loudnessOf (mono, Block ({ tone }));

    // Seven channels reach past index 4, which shows that the weight returns to one for the
    // channels after the two heavy ones.
    for (int loudChannel = 0; loudChannel < 7; ++loudChannel)
    {
        std::vector<std::vector<float>> channels (7, std::vector<float> (tone.size(), 0.0f));
        channels[static_cast<size_t> (loudChannel)] = tone;
        LoudnessMeter meter (48000.0, velkorMeterSettings());

        const auto expectedDb = (loudChannel == 3 || loudChannel == 4) ? 10.0 * std::log10 (1.41) : 0.0;
        EXPECT_NEAR (loudnessOf (meter, Block (channels)) - monoLoudness, expectedDb, 1e-4) << "channel " << loudChannel;
    }
}

// Two equal channels double the summed energy and read 3.01 dB above one; an average would leave
// the reading unchanged.
TEST (BlockLoudness, StereoEnergiesAddRatherThanAverage)
{
    const auto tone = sine (997.0, 0.25, 48000.0, 9600);
    LoudnessMeter mono (48000.0, velkorMeterSettings());
    LoudnessMeter stereo (48000.0, velkorMeterSettings());

    EXPECT_NEAR (loudnessOf (stereo, Block ({ tone, tone })) - loudnessOf (mono, Block ({ tone })),
                 10.0 * std::log10 (2.0), 1e-4);
}

// The second pass starts with non-zero states in the loud channel, so any leak between channels
// that are filtered side by side would show up in channel 0.
TEST (BlockLoudness, SilentChannelStaysExactlyZeroBesideALoudOne)
{
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    const Block block ({ std::vector<float> (256, 0.0f), noise (256, 0.9f, 1) });

    loudnessOf (meter, block);
    loudnessOf (meter, block);
    EXPECT_TRUE (statesAreZero (meter.getFilterState (0)));
    EXPECT_FALSE (statesAreZero (meter.getFilterState (1)));
}

// Each output depends on earlier outputs, so the final states stand in for the whole filtered
// signal. Loudness is not compared, because it is a mean per block and changes with the split.
TEST (BlockLoudness, SplittingASignalIntoBlocksChangesNoFilteredSample)
{
    const auto left = noise (5000, 0.8f, 2);
    const auto right = noise (5000, 0.3f, 3);
    const std::vector<std::vector<float>> whole { left, right, left };

    LoudnessMeter inOne (48000.0, velkorMeterSettings());
    loudnessOf (inOne, Block (whole));

    // Each list adds up to 5000 samples. The lengths include single samples, an odd 7 and a 4096
    // that exceeds the initial scratch size of 2048.
    for (const auto& lengths : { std::vector<int> { 1, 1, 4998 }, std::vector<int> { 7, 64, 300, 4096, 533 },
                                 std::vector<int> { 2500, 2500 } })
    {
        LoudnessMeter inPieces (48000.0, velkorMeterSettings());
        int start = 0;
        for (const auto n : lengths)
        {
            std::vector<std::vector<float>> piece;
            for (const auto& c : whole)
                piece.emplace_back (c.begin() + start, c.begin() + start + n);
            loudnessOf (inPieces, Block (piece));
            start += n;
        }

        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE (sameStates (inPieces.getFilterState (c), inOne.getFilterState (c))) << "channel " << c;
    }

    // A channel filtered beside another ends exactly where it ends when filtered alone.
    LoudnessMeter alone (48000.0, velkorMeterSettings());
    loudnessOf (alone, Block ({ right }));
    EXPECT_TRUE (sameStates (alone.getFilterState (0), inOne.getFilterState (1)));
}

class NonFiniteInput : public ::testing::TestWithParam<float>
{
};

// The recursion feeds a non-finite output back into later ones, so even a silent block cannot
// clear it; only reset zeroes the states.
TEST_P (NonFiniteInput, PoisonsEveryLaterBlockUntilReset)
{
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    auto samples = noise (512, 0.5f, 4);
    samples[100] = GetParam();

    EXPECT_FALSE (std::isfinite (loudnessOf (meter, Block ({ samples }))));
    EXPECT_FALSE (std::isfinite (loudnessOf (meter, Block ({ noise (512, 0.5f, 5) }))));
    EXPECT_FALSE (std::isfinite (loudnessOf (meter, Block ({ std::vector<float> (512, 0.0f) }))));

    meter.reset();
    EXPECT_EQ (loudnessOf (meter, Block ({ std::vector<float> (512, 0.0f) })), -70.0f);
}

INSTANTIATE_TEST_SUITE_P (NaNAndInfinities, NonFiniteInput,
                          ::testing::Values (notANumber, infinity, -infinity));

// Unlike processBlock, computeBlockLoudness still runs at a refused rate. Zero coefficients turn
// full-scale noise into zero output, and a mean square of zero reads as the gate.
TEST (BlockLoudness, RefusedRateHasZeroCoefficientsAndReadsEveryBlockAsTheGate)
{
    LoudnessMeter meter (32000.0, velkorMeterSettings());
    const auto& s1 = meter.getStage1();
    const auto& s2 = meter.getStage2();
    for (const auto c : { s1.b0, s1.b1, s1.b2, s1.a1, s1.a2, s2.b0, s2.b1, s2.b2, s2.a1, s2.a2 })
        EXPECT_TRUE (sameBits (c, 0.0));

    EXPECT_EQ (loudnessOf (meter, Block ({ noise (4096, 1.0f, 6), noise (4096, 1.0f, 7) })), -70.0f);
}

TEST (BlockLoudness, ScratchStartsAt2048AndGrowsToTheLongestBlockOnly)
{
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    EXPECT_EQ (meter.getScratchSize(), 2048u);

    loudnessOf (meter, Block ({ noise (1024, 0.5f, 8) }));
    EXPECT_EQ (meter.getScratchSize(), 2048u);
    // Two channels of 3000 samples grow the scratch to 3000, not 6000: its reported size follows
    // the block length and not the channel count.
    loudnessOf (meter, Block ({ noise (3000, 0.5f, 9), noise (3000, 0.5f, 10) }));
    EXPECT_EQ (meter.getScratchSize(), 3000u);
    loudnessOf (meter, Block ({ noise (100, 0.5f, 11) }));
    EXPECT_EQ (meter.getScratchSize(), 3000u);
}

#if JUCE_INTEL
TEST (BlockLoudness, CallersFloatingPointModeIsRestored)
{
    LoudnessMeter meter (48000.0, velkorMeterSettings());
    const Block block ({ noise (256, 0.5f, 12), noise (256, 0.5f, 13) });

    const auto before = _mm_getcsr();
    loudnessOf (meter, block);
    // The mask keeps just the denormal-handling bits, since the arithmetic may legitimately set
    // exception flags in the same register.
    EXPECT_EQ (_mm_getcsr() & 0x8040u, before & 0x8040u);

    {
        // With the mode already changed by the caller, the meter must put back what it found and
        // not the processor's default.
        const juce::ScopedNoDenormals denormalsOff;
        const auto inside = _mm_getcsr();
        loudnessOf (meter, block);
        EXPECT_EQ (_mm_getcsr() & 0x8040u, inside & 0x8040u);
    }
}
#endif
