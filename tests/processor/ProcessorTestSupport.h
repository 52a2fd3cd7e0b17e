#pragma once

#include "processor/VelkorProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace velkor_test
{
// Collects every log line while it is alive; the previous logger comes back afterwards.
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines;

protected:
    void logMessage (const juce::String& message) override { lines.add (message); }

private:
    juce::Logger* previous;
};

inline uint32_t floatBits (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// A processor made quietly: the construction lines are checked where they matter.
inline std::unique_ptr<VelkorProcessor> makeProcessor()
{
    LogCapture quiet;
    return std::make_unique<VelkorProcessor>();
}

inline juce::AudioBuffer<float> constantBlock (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (auto channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);

    return buffer;
}

// A sine at the given frequency and amplitude, the same on every channel, starting at phase
// startSample so that consecutive blocks join up.
inline juce::AudioBuffer<float> sineBlock (int numChannels, int numSamples, double sampleRate,
                                           double frequency, float amplitude, int64_t startSample = 0)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (auto i = 0; i < numSamples; ++i)
    {
        const auto phase = 2.0 * juce::MathConstants<double>::pi * frequency
                         * static_cast<double> (startSample + i) / sampleRate;
        const auto sample = amplitude * static_cast<float> (std::sin (phase));

        for (auto channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, i, sample);
    }

    return buffer;
}

inline juce::AudioBuffer<float> noiseBlock (int numChannels, int numSamples, juce::Random& random,
                                            float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (auto channel = 0; channel < numChannels; ++channel)
        for (auto i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

inline void process (VelkorProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

inline void process (VelkorProcessor& processor, juce::AudioBuffer<float>&& buffer)
{
    process (processor, buffer);
}

inline bool allReadingsFinite (const VelkorProcessor& processor)
{
    return std::isfinite (processor.integratedLufs.load()) && std::isfinite (processor.shortTermLufs.load())
        && std::isfinite (processor.rmsDb.load()) && std::isfinite (processor.peakDb.load())
        && std::isfinite (processor.heldPeakDb.load());
}
} // namespace velkor_test
