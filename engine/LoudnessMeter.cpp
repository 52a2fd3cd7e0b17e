#include "LoudnessMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
// The K-weighting at 48 kHz, stored exactly as the standard's table gives it.
constexpr BiquadCoefficients stage1At48k { 1.53512485958697, -2.69169618940638, 1.19839281085285,
                                           -1.69065929318241, 0.73248077421585 };
constexpr BiquadCoefficients stage2At48k { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
constexpr double referenceRate = 48000.0;

constexpr double minimumSampleRate = 44100.0;
constexpr double maximumSampleRate = 192000.0;
constexpr double silentMeanSquare = 1.0e-12;
constexpr double historyHorizonMargin = 1.1;
constexpr int reservedChannels = 8;

// Made once: a refused block runs on the audio thread, and recording this text must not allocate.
const juce::String invalidInputText { "Invalid input parameters" };

double channelWeight (int channel) noexcept
{
    // Surround channels 3 and 4 (the rear pair) count 1.41 times; every other channel once.
    return (channel == 3 || channel == 4) ? 1.41 : 1.0;
}

double entryPower (float loudnessLufs) noexcept
{
    return std::pow (10.0, static_cast<double> (loudnessLufs) / 10.0);
}

// Both stages are inverted through the bilinear transform to the analog second-order sections
// that the 48 kHz table realises, and transformed back at the new rate with the same prewarped
// corner, so the response follows the 48 kHz filter and not just its nominal parameters.
struct AnalogSection
{
    double cornerHz, q, highGain, bandGain;
};

AnalogSection analogSectionOf (const BiquadCoefficients& c) noexcept
{
    const auto k2 = (1.0 + c.a1 + c.a2) / (1.0 - c.a1 + c.a2);
    const auto a0 = 4.0 / (1.0 - c.a1 + c.a2);
    const auto kOverQ = a0 - 1.0 - k2;
    const auto k = std::sqrt (k2);
    return { referenceRate * std::atan (k) / juce::MathConstants<double>::pi, k / kOverQ,
             (c.b0 - c.b1 + c.b2) * a0 / 4.0, (c.b0 - c.b2) * a0 / (2.0 * kOverQ) };
}

BiquadCoefficients designShelf (const AnalogSection& s, double rate) noexcept
{
    const auto k = std::tan (juce::MathConstants<double>::pi * s.cornerHz / rate);
    const auto a0 = 1.0 + k / s.q + k * k;
    return { (s.highGain + s.bandGain * k / s.q + k * k) / a0, 2.0 * (k * k - s.highGain) / a0,
             (s.highGain - s.bandGain * k / s.q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
             (1.0 - k / s.q + k * k) / a0 };
}

// The 48 kHz high-pass has the unnormalised numerator 1, -2, 1, so its pass band stands a0 above
// unity (+0.043 dB); the gain is carried to every rate so that a tone reads the same at all of them.
BiquadCoefficients designHighPass (const AnalogSection& s, double passBandGain, double rate) noexcept
{
    const auto k = std::tan (juce::MathConstants<double>::pi * s.cornerHz / rate);
    const auto a0 = 1.0 + k / s.q + k * k;
    const auto b = passBandGain / a0;
    return { b, -2.0 * b, b, 2.0 * (k * k - 1.0) / a0, (1.0 - k / s.q + k * k) / a0 };
}

double highPassGainOf (const BiquadCoefficients& c) noexcept
{
    return 4.0 * c.b0 / (1.0 - c.a1 + c.a2);
}

// Direct Form I, evaluated left to right with each product on its own.
inline double biquadStep (const BiquadCoefficients& c, BiquadState& s, double x) noexcept
{
    const auto y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}
} // namespace

LoudnessMeter::LoudnessMeter (double rate, const LoudnessMeterSettings& s)
    : settings (s)
{
    blockHistory.reserve (maxHistoryEntries);
    filterState.reserve (reservedChannels);

    if (rate < minimumSampleRate || rate > maximumSampleRate)
    {
        setError ("Unsupported sample rate: " + juce::String (rate));
        return;
    }

    sampleRate = rate;
    filterScratch.assign (initialScratchSize, 0.0);
    pairScratch.assign (initialScratchSize, 0.0);
    setupKWeighting (rate);
    reset();
}

void LoudnessMeter::setupKWeighting (double rate)
{
    // Exactly the reference rate takes the reference coefficients; any other rate is designed.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wfloat-equal")
    const auto atReferenceRate = rate == referenceRate;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    if (atReferenceRate)
    {
        stage1 = stage1At48k;
        stage2 = stage2At48k;
        return;
    }

    stage1 = designShelf (analogSectionOf (stage1At48k), rate);
    stage2 = designHighPass (analogSectionOf (stage2At48k), highPassGainOf (stage2At48k), rate);
}

void LoudnessMeter::resetKWeighting()
{
    std::fill (filterState.begin(), filterState.end(), std::array<BiquadState, 2> {});
}

std::array<BiquadState, 2> LoudnessMeter::getFilterState (int channel) const noexcept
{
    if (channel < 0 || static_cast<size_t> (channel) >= filterState.size())
        return {};
    return filterState[static_cast<size_t> (channel)];
}

void LoudnessMeter::applyKWeighting (double* samples, int count, std::array<BiquadState, 2>& states)
{
    const juce::ScopedNoDenormals noDenormals;

    // Stage 2 takes each sample as soon as stage 1 has made it: every element is computed exactly
    // as by two whole passes, while the two recursions overlap.
    for (int i = 0; i < count; ++i)
        samples[i] = biquadStep (stage2, states[1], biquadStep (stage1, states[0], samples[i]));
}

double LoudnessMeter::applyKWeightingToPair (double* first, double* second, int count,
                                             std::array<BiquadState, 2>& firstStates,
                                             std::array<BiquadState, 2>& secondStates,
                                             double firstWeight, double total)
{
    const juce::ScopedNoDenormals noDenormals;

    // Two channels side by side keep four independent recursions in flight, and the first
    // channel's squares join the running total as they come. Only a square too small to matter
    // is flushed here: one below the smallest normal double cannot move a total that exceeds the
    // silence threshold, and a smaller total reads as silence either way.
    for (int i = 0; i < count; ++i)
    {
        const auto y = biquadStep (stage2, firstStates[1], biquadStep (stage1, firstStates[0], first[i]));
        total += y * y * firstWeight;
        second[i] = biquadStep (stage2, secondStates[1], biquadStep (stage1, secondStates[0], second[i]));
    }
    return total;
}

float LoudnessMeter::computeBlockLoudness (const float* const* channels, int numChannels, int numSamples)
{
    const auto length = static_cast<size_t> (numSamples);
    if (filterScratch.size() < length)
        filterScratch.resize (length, 0.0);
    if (filterState.size() < static_cast<size_t> (numChannels))
        filterState.resize (static_cast<size_t> (numChannels));

    auto total = 0.0;
    const auto addWeightedSquares = [&total, numSamples] (const double* y, double weight) {
        // One running total over every channel, in channel then sample order.
        for (int i = 0; i < numSamples; ++i)
            total += y[i] * y[i] * weight;
    };

    int channel = 0;
    if (numChannels >= 2)
    {
        if (pairScratch.size() < length)
            pairScratch.resize (length, 0.0);

        for (; channel + 1 < numChannels; channel += 2)
        {
            std::copy (channels[channel], channels[channel] + numSamples, filterScratch.begin());
            std::copy (channels[channel + 1], channels[channel + 1] + numSamples, pairScratch.begin());
            total = applyKWeightingToPair (filterScratch.data(), pairScratch.data(), numSamples,
                                           filterState[static_cast<size_t> (channel)],
                                           filterState[static_cast<size_t> (channel + 1)],
                                           channelWeight (channel), total);
            addWeightedSquares (pairScratch.data(), channelWeight (channel + 1));
        }
    }

    if (channel < numChannels)
    {
        std::copy (channels[channel], channels[channel] + numSamples, filterScratch.begin());
        applyKWeighting (filterScratch.data(), numSamples, filterState[static_cast<size_t> (channel)]);
        addWeightedSquares (filterScratch.data(), channelWeight (channel));
    }

    const auto meanSquare = total / static_cast<double> (numSamples);
    if (meanSquare <= silentMeanSquare)
        return static_cast<float> (settings.absoluteGate);

    return static_cast<float> (10.0 * std::log10 (meanSquare) - 0.691);
}

void LoudnessMeter::processBlock (const float* const* channels, int numChannels, int numSamples)
{
    if (hasError || channels == nullptr || numChannels < 1 || numSamples < 1)
    {
        setError (invalidInputText);
        return;
    }

    const auto loudness = computeBlockLoudness (channels, numChannels, numSamples);

    if (blockHistory.size() >= static_cast<size_t> (maxHistoryEntries))
        blockHistory.erase (blockHistory.begin());

    blockHistory.push_back ({ loudness, totalSamples, entryPower (loudness) });

    if (blockHistory.size() % static_cast<size_t> (maxHistoryEntries) == 0)
        pruneHistory();

    updateShortTermLoudness();
    updateIntegratedLoudness();
    totalSamples += numSamples;
}

void LoudnessMeter::pruneHistory()
{
    const auto horizonSeconds = std::max (settings.momentaryWindowSeconds, settings.shortTermWindowSeconds);
    const auto horizon = static_cast<int64_t> (horizonSeconds * sampleRate * historyHorizonMargin);
    const auto threshold = totalSamples - horizon;

    const auto firstKept = std::find_if (blockHistory.begin(), blockHistory.end(),
                                         [threshold] (const LoudnessHistoryEntry& e) { return e.startSample >= threshold; });
    blockHistory.erase (blockHistory.begin(), firstKept);
}

void LoudnessMeter::updateShortTermLoudness()
{
    const auto limit = sampleRate * settings.shortTermWindowSeconds;
    auto sum = 0.0;
    int count = 0;

    for (auto it = blockHistory.rbegin(); it != blockHistory.rend(); ++it)
    {
        if (static_cast<double> (totalSamples - it->startSample) > limit)
            break;

        if (static_cast<double> (it->loudnessLufs) > settings.absoluteGate)
        {
            sum += it->power;
            ++count;
        }
    }

    shortTermLufs = count > 0 ? static_cast<float> (10.0 * std::log10 (sum / count))
                              : static_cast<float> (settings.absoluteGate);
}

void LoudnessMeter::updateIntegratedLoudness()
{
    const auto fallback = static_cast<float> (settings.absoluteGate);
    if (blockHistory.empty() || ! settings.gatingEnabled)
    {
        integratedLufs = fallback;
        return;
    }

    const auto gatedMean = [this] (double gate, double& mean) {
        auto sum = 0.0;
        int count = 0;
        for (const auto& entry : blockHistory)
        {
            if (static_cast<double> (entry.loudnessLufs) > gate)
            {
                sum += entry.power;
                ++count;
            }
        }
        mean = count > 0 ? sum / count : 0.0;
        return count > 0;
    };

    double firstMean = 0.0;
    if (! gatedMean (settings.absoluteGate, firstMean))
    {
        integratedLufs = fallback;
        return;
    }

    const auto relativeThreshold = 10.0 * std::log10 (firstMean) + settings.relativeGate;
    double secondMean = 0.0;
    integratedLufs = gatedMean (relativeThreshold, secondMean) ? static_cast<float> (10.0 * std::log10 (secondMean))
                                                               : fallback;
}

void LoudnessMeter::reset()
{
    shortTermLufs = -70.0f;
    integratedLufs = -70.0f;
    blockHistory.clear();
    resetKWeighting();
    totalSamples = 0;
    hasError = false;
    lastError.clear();
}

void LoudnessMeter::setError (const juce::String& text)
{
    hasError = true;
    lastError = text;
}
