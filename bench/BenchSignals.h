#pragma once

#include "tests/support/TestSignals.h"

#include <vector>

namespace benchsignals
{
constexpr double sampleRate = 48000.0;
constexpr int signalFrames = 1 << 16;

// Stereo white noise, long enough that every block reads fresh samples.
inline const std::vector<std::vector<float>>& stereoNoise()
{
    static const std::vector<std::vector<float>> signal { testsignals::noise (signalFrames, 0.5f, 1),
                                                          testsignals::noise (signalFrames, 0.5f, 2) };
    return signal;
}

// Offsets that walk through the signal block by block.
struct BlockCursor
{
    explicit BlockCursor (int frames) : blockFrames (frames) {}

    int next()
    {
        const auto current = offset;
        offset += blockFrames;
        if (offset + blockFrames > signalFrames)
            offset = 0;
        return current;
    }

    int blockFrames;
    int offset = 0;
};
} // namespace benchsignals
