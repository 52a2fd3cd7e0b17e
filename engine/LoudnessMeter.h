#pragma once

#include "LoudnessMeterSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

// One biquad stage; the leading feedback coefficient is 1 and not stored.
struct BiquadCoefficients
{
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// The memory of one biquad stage for one channel.
struct BiquadState
{
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

struct LoudnessHistoryEntry
{
    float loudnessLufs = 0.0f;
    int64_t startSample = 0;
    // 10^(loudnessLufs / 10), computed once when the entry is made so that the gating walks
    // only compare and add.
    double power = 0.0;
};

// K-weighted block loudness, short-term loudness and two-pass gated integrated loudness over a
// bounded history of blocks (ITU-R BS.1770). Used by one thread at a time; throws nothing of
// its own: errors set a flag that makes it refuse blocks until reset().
class LoudnessMeter
{
public:
    static constexpr int maxHistoryEntries = 1000;
    static constexpr int initialScratchSize = 2048;

    LoudnessMeter (double sampleRate, const LoudnessMeterSettings& settings);

    void processBlock (const float* const* channels, int numChannels, int numSamples);
    void reset();
    void setError (const juce::String& text);

    // Filters the block through each channel's K-weighting (advancing the filter states) and
    // returns its loudness in LUFS. Needs a channel array and counts of at least 1.
    float computeBlockLoudness (const float* const* channels, int numChannels, int numSamples);

    float getShortTermLufs() const noexcept { return shortTermLufs; }
    float getIntegratedLufs() const noexcept { return integratedLufs; }
    bool getHasError() const noexcept { return hasError; }
    const juce::String& getLastError() const noexcept { return lastError; }

    const LoudnessMeterSettings& getSettings() const noexcept { return settings; }
    double getSampleRate() const noexcept { return sampleRate; }
    int64_t getTotalSamples() const noexcept { return totalSamples; }
    const std::vector<LoudnessHistoryEntry>& getHistory() const noexcept { return blockHistory; }
    const BiquadCoefficients& getStage1() const noexcept { return stage1; }
    const BiquadCoefficients& getStage2() const noexcept { return stage2; }
    size_t getScratchSize() const noexcept { return filterScratch.size(); }
    // The stage 1 and stage 2 states of one channel; channels never fed report zeroed states.
    std::array<BiquadState, 2> getFilterState (int channel) const noexcept;

private:
    void setupKWeighting (double rate);
    void resetKWeighting();
    void applyKWeighting (double* samples, int count, std::array<BiquadState, 2>& states);
    // Filters two channels at once; adds the first one's weighted squares to the total and
    // leaves the second one's filtered samples in place. Returns the new total.
    double applyKWeightingToPair (double* first, double* second, int count,
                                  std::array<BiquadState, 2>& firstStates,
                                  std::array<BiquadState, 2>& secondStates, double firstWeight, double total);
    void pruneHistory();
    void updateShortTermLoudness();
    void updateIntegratedLoudness();

    LoudnessMeterSettings settings;
    double sampleRate = 0.0;
    bool hasError = false;
    juce::String lastError;
    std::vector<LoudnessHistoryEntry> blockHistory;
    int64_t totalSamples = 0;
    float shortTermLufs = -70.0f;
    float integratedLufs = -70.0f;

    BiquadCoefficients stage1, stage2;
    std::vector<std::array<BiquadState, 2>> filterState;
    std::vector<double> filterScratch;
    // Holds the second channel of a pair that is filtered side by side with the first.
    std::vector<double> pairScratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessMeter)
};
