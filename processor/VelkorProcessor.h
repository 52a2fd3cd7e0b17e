#pragma once

#include "engine/LoudnessMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The plug-in's audio processor: passes audio through untouched and publishes integrated and
// short-term loudness, RMS level and peak level for the editor.
class VelkorProcessor : public juce::AudioProcessor
{
public:
    VelkorProcessor();
    ~VelkorProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Shared with the editor (message thread) and the host's state and reset calls: each is
    // written and read whole, with no ordering among them.
    std::atomic<float> rmsDb { -70.0f };
    std::atomic<float> peakDb { -70.0f };
    std::atomic<bool> holdPeakEnabled { false };
    std::atomic<float> heldPeakDb { -70.0f };
    std::atomic<float> integratedLufs { -70.0f };
    std::atomic<float> shortTermLufs { -70.0f };

    // Read-only views of the analysis state, for tests and diagnostics.
    const LoudnessMeter* getLoudnessMeter() const noexcept { return loudnessMeter.get(); }
    float getPeakAttackCoeff() const noexcept { return peakAttackCoeff; }
    float getPeakReleaseCoeff() const noexcept { return peakReleaseCoeff; }
    size_t getRmsWindowLength() const noexcept { return rmsHistory.size(); }
    uint64_t getRmsWriteIndex() const noexcept { return rmsWriteIndex; }
    double getRmsRunningSum() const noexcept { return rmsRunningSum; }
    const juce::AudioBuffer<float>& getAnalysisBuffer() const noexcept { return analysisBuffer; }

    // Entries in the RMS window: the number of blocks in 50 ms at the given rate, at least one.
    static int rmsWindowLengthForRate (double sampleRate) noexcept;

private:
    struct BlockLevels
    {
        double meanSquare = 0.0;
        float peak = 0.0f;
    };
    // Zeroes the non-finite samples of the analysis copy's first numChannels channels and
    // returns the block's mean square and largest magnitude over them.
    BlockLevels sanitiseAndMeasureAnalysisCopy (int numChannels, int numSamples) noexcept;

    // Enters the block into the RMS window and returns the RMS level in dB.
    float updateRmsWindow (double blockMeanSquare, bool blockHasSamples);

    // The readings of one block, before the hold or the peak smoothing is applied.
    struct BlockReadings
    {
        float integratedLufs, shortTermLufs, rmsDb, blockPeakDb;
    };
    void publishReadings (const BlockReadings& block) noexcept;

    std::unique_ptr<LoudnessMeter> loudnessMeter;
    std::vector<float> rmsHistory;
    uint64_t rmsWriteIndex = 0;
    double rmsRunningSum = 0.0;
    // How many entries of rmsHistory are not zero: when none is, the running sum is set to
    // exactly zero, so rounding residue cannot hold the reading above its floor on silence.
    size_t rmsNonZeroEntries = 0;
    float peakAttackCoeff = 0.0f;
    float peakReleaseCoeff = 0.0f;
    std::atomic<float> heldRmsDb { -70.0f };
    std::atomic<float> heldShortTermDb { -70.0f };
    std::atomic<float> heldIntegratedDb { -70.0f };
    juce::AudioBuffer<float> analysisBuffer;
    double currentSampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkorProcessor)
};
