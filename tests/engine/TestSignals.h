/*
 * Builds repeatable audio for tests: sines, seeded noise and channel blocks in the pointer form
 * that the meter reads.
 */
#pragma once

#include "engine/LoudnessMeter.h"

#include <cmath>
#include <random>
#include <vector>

namespace testsignals
{
inline LoudnessMeterSettings standardSettings()
{
    return { -70.0, -10.0, -23.0, 0.4, 3.0, true };
}

inline std::vector<float> sine (double frequencyHz, double peak, double sampleRate, int numSamples)
{
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
        out[static_cast<size_t> (i)] = static_cast<float> (
            peak * std::sin (2.0 * juce::MathConstants<double>::pi * frequencyHz * i / sampleRate));
    return out;
}

// The seed fixes the sequence, so equal arguments give equal samples on each run, and channels
// need different seeds to differ.
inline std::vector<float> noise (int numSamples, float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (auto& s : out)
        s = dist (rng);
    return out;
}

// A block of channels held together with the pointer array that the meter reads.
struct Block
{
    std::vector<std::vector<float>> data;
    // Addresses inside data, taken once in the constructor, so no channel may be resized
    // afterwards.
    std::vector<const float*> pointers;

    explicit Block (std::vector<std::vector<float>> channels) : data (std::move (channels))
    {
        for (const auto& c : data)
            pointers.push_back (c.data());
    }

    const float* const* channels() const { return pointers.data(); }
    int numChannels() const { return static_cast<int> (data.size()); }
    // The first channel's length stands for the whole block, so the channels need equal lengths.
    int numSamples() const { return data.empty() ? 0 : static_cast<int> (data.front().size()); }
};

// 1 kHz sine whose block loudness at the given rate is close to the target (1 s blocks).
inline std::vector<float> toneAtLoudness (double targetLufs, double sampleRate, int numSamples)
{
    // Amplitude 0.1 is the anchor at -23 LUFS and 20 dB is a factor of ten: -3 gives 1.0, -43
    // gives 0.01.
    return sine (1000.0, 0.1 * std::pow (10.0, (targetLufs + 23.0) / 20.0), sampleRate, numSamples);
}
} // namespace testsignals
