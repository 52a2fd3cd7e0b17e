/*
 * Runs LoudnessMeter beside a second implementation, PlainMeter, and requires both results to
 * agree bit for bit after every block. PlainMeter borrows its coefficients from the real meter, so
 * the comparison covers filtering, history and gating but not the filter design. Both receive the
 * same seeded blocks in the same order and keep state between calls. Floating-point sums depend on
 * the order of their terms, so changing the summing order in either meter can break the match.
 */
#include "engine/LoudnessMeter.h"
#include "processor/VelkorMeterSettings.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>

using namespace testsignals;

namespace
{
// The meter written the plain way: whole-buffer filter passes one channel at a time, and a
// power of ten per entry in every gating walk. The real meter must agree with it bit for bit.
class PlainMeter
{
public:
    PlainMeter (double rate, const LoudnessMeterSettings& s, const LoudnessMeter& coefficientsFrom)
        : settings (s), sampleRate (rate), stage1 (coefficientsFrom.getStage1()), stage2 (coefficientsFrom.getStage2())
    {
    }

    void processBlock (const float* const* channels, int numChannels, int numSamples)
    {
        // The vector only ever grows, so a channel that is absent from one block finds its filter
        // states intact later.
        states.resize (std::max (states.size(), static_cast<size_t> (numChannels)));
        double total = 0.0;
        for (int c = 0; c < numChannels; ++c)
        {
            std::vector<double> y (channels[c], channels[c] + numSamples);
            {
                // The mode covers the two filter passes only; the sums, logarithms and powers
                // below run in whatever mode the caller has set.
                const juce::ScopedNoDenormals noDenormals;
                filter (stage1, states[(size_t) c][0], y);
                filter (stage2, states[(size_t) c][1], y);
            }
            const double weight = (c == 3 || c == 4) ? 1.41 : 1.0;
            for (const auto v : y)
                total += v * v * weight;
        }
        const auto meanSquare = total / numSamples;
        // The comparison is false for NaN, so a poisoned block takes the logarithm branch and
        // stays NaN instead of reading as silence.
        const auto loudness = meanSquare <= 1e-12 ? static_cast<float> (settings.absoluteGate)
                                                  : static_cast<float> (10.0 * std::log10 (meanSquare) - 0.691);

        // Making room before the push keeps the history at 1000 entries at most, so the prune
        // below runs whenever the history is full.
        if (history.size() >= 1000)
            history.pop_front();
        history.push_back ({ loudness, totalSamples });
        if (history.size() % 1000 == 0)
        {
            // With a longest window of 3 s at 48 kHz this is 158400 samples, 10 percent more than
            // the window needs.
            const auto horizon = static_cast<int64_t> (
                std::max (settings.momentaryWindowSeconds, settings.shortTermWindowSeconds) * sampleRate * 1.1);
            while (! history.empty() && history.front().startSample < totalSamples - horizon)
                history.pop_front();
        }

        double sum = 0.0;
        int count = 0;
        // Walking from the newest entry back allows a stop at the first one that is too old, and
        // it fixes the order in which the powers are added.
        for (auto it = history.rbegin(); it != history.rend(); ++it)
        {
            if (static_cast<double> (totalSamples - it->startSample) > sampleRate * settings.shortTermWindowSeconds)
                break;
            if (static_cast<double> (it->loudnessLufs) > settings.absoluteGate)
            {
                sum += std::pow (10.0, static_cast<double> (it->loudnessLufs) / 10.0);
                ++count;
            }
        }
        shortTerm = count > 0 ? static_cast<float> (10.0 * std::log10 (sum / count)) : static_cast<float> (settings.absoluteGate);

        integrated = static_cast<float> (settings.absoluteGate);
        double g = 0.0;
        // A false return means no entry passed, so the logarithm of g is taken only when g is a
        // real mean.
        if (settings.gatingEnabled && gatedMean (settings.absoluteGate, g))
        {
            double m = 0.0;
            if (gatedMean (10.0 * std::log10 (g) + settings.relativeGate, m))
                integrated = static_cast<float> (10.0 * std::log10 (m));
        }
        // The total advances last, because the entry's start and the ages above are measured from
        // the start of this block.
        totalSamples += numSamples;
    }

    float shortTerm = -70.0f, integrated = -70.0f;

private:
    struct Entry
    {
        float loudnessLufs;
        int64_t startSample;
    };

    static void filter (const BiquadCoefficients& k, BiquadState& s, std::vector<double>& y)
    {
        for (auto& v : y)
        {
            // The input is still needed after the output is known, so v is overwritten last. Each
            // older value must also move before the newer one replaces it.
            const auto out = k.b0 * v + k.b1 * s.x1 + k.b2 * s.x2 - k.a1 * s.y1 - k.a2 * s.y2;
            s.x2 = s.x1;
            s.x1 = v;
            s.y2 = s.y1;
            s.y1 = out;
            v = out;
        }
    }

    bool gatedMean (double gate, double& mean) const
    {
        double sum = 0.0;
        int count = 0;
        for (const auto& e : history)
            if (static_cast<double> (e.loudnessLufs) > gate)
            {
                sum += std::pow (10.0, static_cast<double> (e.loudnessLufs) / 10.0);
                ++count;
            }
        mean = count > 0 ? sum / count : 0.0;
        return count > 0;
    }

    LoudnessMeterSettings settings;
    double sampleRate;
    BiquadCoefficients stage1, stage2;
    std::vector<std::array<BiquadState, 2>> states;
    std::deque<Entry> history;
    int64_t totalSamples = 0;
};

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

struct RunCase
{
    double rate;
    int numChannels;
    bool denormalsOff;
};
} // namespace

class MatchesThePlainComputation : public ::testing::TestWithParam<RunCase>
{
};

TEST_P (MatchesThePlainComputation, OnALongRunOfMixedBlocks)
{
    const auto [rate, numChannels, denormalsOff] = GetParam();
    // The holder lives until the test ends, so the mode applies to both meters throughout; left
    // empty, it changes nothing.
    std::unique_ptr<juce::ScopedNoDenormals> mode;
    if (denormalsOff)
        mode = std::make_unique<juce::ScopedNoDenormals>();

    LoudnessMeter meter (rate, velkorMeterSettings());
    PlainMeter plain (rate, velkorMeterSettings(), meter);
    // A fixed seed per rate and channel count makes a failing block number reproducible.
    std::mt19937 rng (static_cast<unsigned> (rate) + static_cast<unsigned> (numChannels));
    std::uniform_int_distribution<int> length (1, 3000);
    std::uniform_real_distribution<float> level (0.0f, 1.0f);

    for (int block = 0; block < 4000; ++block)
    {
        // Short blocks most of the time, so the cap and the prune both come into play; stretches
        // of silence and of very quiet signal exercise the gates.
        const auto n = block % 7 == 0 ? length (rng) : 1 + length (rng) % 200;
        // Every 300 blocks the signal moves on: silence, very quiet, then two stretches of up to
        // full scale, repeating after 1200 blocks.
        const auto phase = (block / 300) % 4;
        const auto amplitude = phase == 0 ? 0.0f : phase == 1 ? 1.0e-4f * level (rng)
                                                              : level (rng);

        std::vector<std::vector<float>> channels;
        for (int c = 0; c < numChannels; ++c)
            channels.push_back (noise (n, amplitude, rng()));
        const Block b (channels);

        meter.processBlock (b.channels(), b.numChannels(), b.numSamples());
        plain.processBlock (b.channels(), b.numChannels(), b.numSamples());
        // The first mismatch ends the test, since its block number is the useful one and later
        // blocks build on the same history.
        ASSERT_TRUE (sameBits (meter.getShortTermLufs(), plain.shortTerm)) << "block " << block;
        ASSERT_TRUE (sameBits (meter.getIntegratedLufs(), plain.integrated)) << "block " << block;
    }
}

// The five-channel case is the one that reaches channels 3 and 4 with their weight of 1.41.
INSTANTIATE_TEST_SUITE_P (RatesAndLayouts, MatchesThePlainComputation,
                          ::testing::Values (RunCase { 48000.0, 2, true }, RunCase { 48000.0, 1, false },
                                             RunCase { 44100.0, 2, false }, RunCase { 96000.0, 5, true }),
                          [] (const auto& testCase) {
                              // Test names may hold only letters, digits and underscores, so the
                              // rate is printed as a whole number, as in 48000Hz_2ch_denormalsOff.
                              return std::to_string (static_cast<int> (testCase.param.rate)) + "Hz_"
                                   + std::to_string (testCase.param.numChannels) + "ch"
                                   + (testCase.param.denormalsOff ? "_denormalsOff" : "");
                          });
