#pragma once

#include <random>
#include <vector>

namespace benchsignals
{
constexpr double sampleRate = 48000.0;
constexpr int signalFrames = 1 << 16;

// Stereo white noise, long enough that every block reads fresh samples.
inline const std::vector<std::vector<float>>& stereoNoise()
{
    static const auto signal = []
    {
        std::mt19937 rng (1234);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        std::vector<std::vector<float>> channels (2, std::vector<float> (signalFrames));
        for (auto& c : channels)
            for (auto& s : c)
                s = dist (rng);
        return channels;
    }();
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
