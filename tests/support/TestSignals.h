#pragma once

// The signals of every test, host test and benchmark. Each generator writes one channel into a
// std::vector<float>; Block and bufferOf put channels into what the engine and the processor
// read. It needs only juce_core and juce_audio_basics, so the engine's tests need nothing more.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace testsignals
{
// Values that a careless sample path or read-out mishandles.
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();
constexpr auto smallestSubnormal = std::numeric_limits<float>::denorm_min();

// A sine whose first sample is sample startSample of the tone, so that consecutive blocks join
// up. The product is taken in double and rounded once: each sample is the nearest float.
inline std::vector<float> sine (double frequencyHz, double amplitude, double sampleRate, int numSamples,
                                int64_t startSample = 0)
{
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (auto i = 0; i < numSamples; ++i)
    {
        const auto phase = 2.0 * juce::MathConstants<double>::pi * frequencyHz * static_cast<double> (startSample + i) / sampleRate;
        out[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (phase));
    }
    return out;
}

// White noise, uniform between -amplitude and amplitude; the same seed gives the same samples.
inline std::vector<float> noise (int numSamples, float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (auto& s : out)
        s = dist (rng);
    return out;
}

// Full-scale noise carrying the values that a careless copy or gain stage would alter: signed
// zeros, subnormals, the smallest normal, full scale. They take every seventh sample in turn,
// from one the seed picks, so a short block holds one too; seven being prime to every vector
// width, they reach every lane of a vectorised loop.
inline std::vector<float> awkward (int numSamples, unsigned seed)
{
    static constexpr float specials[] = { 0.0f, -0.0f, 1.0e-40f, -1.0e-40f, FLT_MIN, 1.0f, -1.0f, 1.0e-6f };
    auto out = noise (numSamples, 1.0f, seed);
    for (size_t i = 0; i < out.size(); i += 7)
        out[i] = specials[(i / 7 + seed) % std::size (specials)];
    return out;
}

// Channels held together with the pointer array that the engine reads.
struct Block
{
    std::vector<std::vector<float>> data;
    std::vector<const float*> pointers;

    explicit Block (std::vector<std::vector<float>> channels) : data (std::move (channels))
    {
        for (const auto& c : data)
            pointers.push_back (c.data());
    }

    const float* const* channels() const { return pointers.data(); }
    int numChannels() const { return static_cast<int> (data.size()); }
    int numSamples() const { return data.empty() ? 0 : static_cast<int> (data.front().size()); }
};

// The processor's buffer, channel c holding channelSamples (c): one of the signals above, the
// same length on every channel.
template <typename ChannelSamples>
juce::AudioBuffer<float> bufferOf (int numChannels, ChannelSamples&& channelSamples)
{
    juce::AudioBuffer<float> buffer;

    for (auto c = 0; c < numChannels; ++c)
    {
        const std::vector<float> samples = channelSamples (c);
        const auto numSamples = static_cast<int> (samples.size());
        if (c == 0)
            buffer.setSize (numChannels, numSamples);

        jassert (numSamples == buffer.getNumSamples());
        std::copy (samples.begin(), samples.end(), buffer.getWritePointer (c));
    }

    return buffer;
}

// One value on every channel: silence at zero, a steady level otherwise.
inline juce::AudioBuffer<float> constantBlock (int numChannels, int numSamples, float value)
{
    return bufferOf (numChannels, [numSamples, value] (int) {
        return std::vector<float> (static_cast<size_t> (numSamples), value);
    });
}
} // namespace testsignals
