/*
 * Helpers for the processor tests: recording log lines, making a processor without its
 * construction lines, running a block with no MIDI, and comparing or checking readings. LogCapture
 * works by replacing JUCE's global logger, so captures must end in the reverse order of their
 * creation. makeProcessor relies on this: its short-lived capture hides the lines from a test's
 * own capture and then puts that one back.
 */
#pragma once

#include "processor/VelkorProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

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
    // Comparing bits tells 0.0f from -0.0f, which == treats as equal. memcpy reads them without
    // breaking the aliasing rules.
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

inline void process (VelkorProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

inline void process (VelkorProcessor& processor, juce::AudioBuffer<float>&& buffer)
{
    // A named rvalue reference is an lvalue, so this calls the overload above and does not
    // recurse. It suits blocks whose output is not looked at.
    process (processor, buffer);
}

inline bool allReadingsFinite (const VelkorProcessor& processor)
{
    return std::isfinite (processor.integratedLufs.load()) && std::isfinite (processor.shortTermLufs.load())
        && std::isfinite (processor.rmsDb.load()) && std::isfinite (processor.peakDb.load())
        && std::isfinite (processor.heldPeakDb.load());
}
} // namespace velkor_test
