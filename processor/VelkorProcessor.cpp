#include "VelkorProcessor.h"
#include "VelkorMeterSettings.h"
#include "editor/VelkorEditor.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float silenceDb = -70.0f;

// The two peak time constants are the single-precision products 0.1f * 0.001f and
// 1500.0f * 0.001f widened to double, kept to the bit: the rounder 1e-4 s would move the attack
// factor by one unit in the last place at 44.1 and 48 kHz.
constexpr double peakAttackSeconds = 1.0000000474974513e-4;
constexpr double peakReleaseSeconds = 1.5000001192092896;

constexpr double rmsWindowMilliseconds = 50.0;
// A new window starts from a tiny non-zero level rather than from silence.
constexpr float rmsInitialEntry = 1e-12f;
constexpr double rmsAmplitudeFloor = 1e-6; // -120 dB

const juce::Identifier stateTag { "VelkorState" };
const juce::Identifier holdPeakAttribute { "holdPeakEnabled" };
const juce::Identifier peakLevelAttribute { "peakLevel" };
const juce::Identifier heldPeakAttribute { "heldPeak" };

// A non-finite peak would be carried by the smoothing and the hold until the next reset.
float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

constexpr auto relaxed = std::memory_order_relaxed;

// Works on the bit patterns so that the loop vectorises: a sample is non-finite exactly when
// its exponent bits are all set.
void zeroNonFiniteSamples (float* __restrict samples, int numSamples) noexcept
{
    constexpr int32_t magnitudeMask = 0x7fffffff;
    constexpr int32_t infinityBits = 0x7f800000;

    for (auto i = 0; i < numSamples; ++i)
    {
        int32_t bits;
        std::memcpy (&bits, samples + i, sizeof bits);
        bits &= (bits & magnitudeMask) < infinityBits ? int32_t { -1 } : int32_t { 0 };
        std::memcpy (samples + i, &bits, sizeof bits);
    }
}
} // namespace

VelkorProcessor::VelkorProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    juce::Logger::writeToLog ("Velkor: Constructor called");
    juce::Logger::writeToLog ("Velkor: Version " + juce::String (JucePlugin_VersionString));
    juce::Logger::writeToLog ("Velkor: Bus configuration - Stereo In/Out");
}

VelkorProcessor::~VelkorProcessor() = default;

const juce::String VelkorProcessor::getName() const
{
    return "Velkor";
}

//==============================================================================
void VelkorProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate;

    // The new meter is built before the old one goes, so a failed construction leaves the
    // processor with a working meter.
    loudnessMeter = std::make_unique<LoudnessMeter> (sampleRate, velkorMeterSettings());

    peakAttackCoeff = static_cast<float> (std::exp (-1.0 / (sampleRate * peakAttackSeconds)));
    peakReleaseCoeff = static_cast<float> (std::exp (-1.0 / (sampleRate * peakReleaseSeconds)));

    analysisBuffer.setSize (2, samplesPerBlock);

    reset();
}

void VelkorProcessor::releaseResources()
{
    analysisBuffer.setSize (0, 0);
    loudnessMeter.reset();
    // The window keeps its capacity, so the first block after the next preparation at the same
    // rate re-creates it without allocating.
    rmsHistory.clear();
    rmsRunningSum = 0.0;
    rmsNonZeroEntries = 0;
}

void VelkorProcessor::reset()
{
    if (loudnessMeter != nullptr)
        loudnessMeter->reset();

    integratedLufs.store (silenceDb, relaxed);
    shortTermLufs.store (silenceDb, relaxed);
    rmsDb.store (silenceDb, relaxed);
    peakDb.store (silenceDb, relaxed);
    heldPeakDb.store (silenceDb, relaxed);

    analysisBuffer.clear();
}

//==============================================================================
void VelkorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();
    jassert (buffer.getNumChannels() >= numInputs);

    for (auto channel = numInputs; channel < numOutputs; ++channel)
        buffer.clear (channel, 0, numSamples);

    // Keeping the storage when the block shrinks means a host that mixes block lengths (or
    // sends empty blocks to flush parameters) makes the audio thread allocate only the first
    // time a block is longer or wider than any before it.
    analysisBuffer.makeCopyOf (buffer, true);

    // The engine, the mean square and the peak all read the cleaned copy, so a non-finite
    // sample counts as silence and cannot poison the filter state or the running sum; the
    // host's audio is left as it came.
    const auto levels = sanitiseAndMeasureAnalysisCopy (numInputs, numSamples);

    // Without a meter the loudness readings stay where they are.
    auto integrated = integratedLufs.load (relaxed);
    auto shortTerm = shortTermLufs.load (relaxed);

    if (loudnessMeter != nullptr)
    {
        loudnessMeter->processBlock (analysisBuffer.getArrayOfReadPointers(), numInputs,
                                     analysisBuffer.getNumSamples());

        integrated = loudnessMeter->getIntegratedLufs();
        shortTerm = loudnessMeter->getShortTermLufs();
    }

    const auto rms = updateRmsWindow (levels.meanSquare, numInputs > 0 && numSamples > 0);
    const auto blockPeakDb = levels.peak > 0.0f ? 20.0f * std::log10 (levels.peak) : silenceDb;

    publishReadings ({ integrated, shortTerm, rms, blockPeakDb });
}

VelkorProcessor::BlockLevels VelkorProcessor::sanitiseAndMeasureAnalysisCopy (int numChannels,
                                                                              int numSamples) noexcept
{
    BlockLevels levels;

    if (numChannels < 1 || numSamples < 1)
        return levels;

    auto peak = 0.0f;

    for (auto channel = 0; channel < numChannels; ++channel)
    {
        zeroNonFiniteSamples (analysisBuffer.getWritePointer (channel), numSamples);
        peak = juce::jmax (peak, analysisBuffer.getMagnitude (channel, 0, numSamples));
    }

    // With denormals switched off for the callback a denormal peak compares equal to zero,
    // so a block of nothing but denormals reads as silence.

    levels.peak = peak;

    // One accumulator, channel after channel in sample order: the mean square is defined by
    // that order of additions, not only by its value.
    auto sumOfSquares = 0.0;

    for (auto channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = analysisBuffer.getReadPointer (channel);

        for (auto i = 0; i < numSamples; ++i)
        {
            const auto wide = static_cast<double> (samples[i]);
            sumOfSquares += wide * wide;
        }
    }

    levels.meanSquare = sumOfSquares / static_cast<double> (numChannels * numSamples);
    return levels;
}

int VelkorProcessor::rmsWindowLengthForRate (double sampleRate) noexcept
{
    const auto blocks = sampleRate * rmsWindowMilliseconds / 1000.0;

    // Below 20 Hz (or for a rate that is not a number) the window would have no entry at all;
    // one entry keeps the index update and the mean defined and shows the current block.
    return blocks >= 1.0 ? static_cast<int> (blocks) : 1;
}

float VelkorProcessor::updateRmsWindow (double blockMeanSquare, bool blockHasSamples)
{
    const auto windowLength = rmsWindowLengthForRate (currentSampleRate);
    const auto length = static_cast<size_t> (windowLength);

    if (rmsHistory.size() != length)
    {
        rmsHistory.assign (length, rmsInitialEntry);
        rmsWriteIndex = 0;
        rmsRunningSum = static_cast<double> (windowLength) * 1e-12;
        rmsNonZeroEntries = length;
    }

    // A block without samples or without input channels carries no level at all (its mean
    // square would be 0/0), so it leaves the window as it is rather than counting as silence:
    // hosts send such blocks to flush parameters in the middle of playback.
    if (blockHasSamples)
    {
        auto& entry = rmsHistory[static_cast<size_t> (rmsWriteIndex)];

        if (std::fpclassify (entry) != FP_ZERO)
            --rmsNonZeroEntries;

        rmsRunningSum -= static_cast<double> (entry);
        entry = static_cast<float> (blockMeanSquare);
        // The unrounded mean square goes into the sum; the rounding residue this leaves is
        // cleared whenever the window holds nothing but zeros.
        rmsRunningSum += blockMeanSquare;

        if (std::fpclassify (entry) != FP_ZERO)
            ++rmsNonZeroEntries;

        if (rmsNonZeroEntries == 0)
            rmsRunningSum = 0.0;

        rmsWriteIndex = (rmsWriteIndex + 1) % static_cast<uint64_t> (windowLength);
    }

    auto mean = rmsRunningSum / static_cast<double> (windowLength);

    // Residue can also leave the mean slightly below zero while quiet entries remain.
    if (! (mean > 0.0))
        mean = 0.0;

    const auto rms = std::sqrt (mean);
    return static_cast<float> (20.0 * std::log10 (juce::jmax (rms, rmsAmplitudeFloor)));
}

// Each reading is stored once, in its final form, so the editor never sees a block's unheld
// value while the hold is on.
void VelkorProcessor::publishReadings (const BlockReadings& block) noexcept
{
    if (holdPeakEnabled.load (relaxed))
    {
        const auto holdMaximum = [] (std::atomic<float>& reading, std::atomic<float>& held, float value) {
            const auto previous = held.load (relaxed);
            const auto maximum = value > previous ? value : previous;
            reading.store (maximum, relaxed);
            held.store (maximum, relaxed);
        };

        holdMaximum (peakDb, heldPeakDb, block.blockPeakDb);
        holdMaximum (rmsDb, heldRmsDb, block.rmsDb);
        holdMaximum (shortTermLufs, heldShortTermDb, block.shortTermLufs);
        holdMaximum (integratedLufs, heldIntegratedDb, block.integratedLufs);
    }
    else
    {
        const auto peak = peakDb.load (relaxed);
        const auto coeff = block.blockPeakDb > peak ? peakAttackCoeff : peakReleaseCoeff;
        peakDb.store (peak + (block.blockPeakDb - peak) * coeff, relaxed);
        rmsDb.store (block.rmsDb, relaxed);
        shortTermLufs.store (block.shortTermLufs, relaxed);
        integratedLufs.store (block.integratedLufs, relaxed);

        // The held values follow the unsmoothed readings, so switching the hold on starts the
        // maxima from the last block rather than from the smoothed peak.
        heldPeakDb.store (block.blockPeakDb, relaxed);
        heldRmsDb.store (block.rmsDb, relaxed);
        heldShortTermDb.store (block.shortTermLufs, relaxed);
        heldIntegratedDb.store (block.integratedLufs, relaxed);
    }
}

//==============================================================================
double VelkorProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool VelkorProcessor::acceptsMidi() const
{
    return false;
}

bool VelkorProcessor::producesMidi() const
{
    return false;
}

bool VelkorProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* VelkorProcessor::createEditor()
{
    return new VelkorEditor (*this);
}

bool VelkorProcessor::hasEditor() const
{
    return true;
}

int VelkorProcessor::getNumPrograms()
{
    return 1;
}

int VelkorProcessor::getCurrentProgram()
{
    return 0;
}

void VelkorProcessor::setCurrentProgram (int) {}

const juce::String VelkorProcessor::getProgramName (int)
{
    return {};
}

void VelkorProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void VelkorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement state (stateTag);
    state.setAttribute (holdPeakAttribute, holdPeakEnabled.load (relaxed) ? 1 : 0);
    state.setAttribute (peakLevelAttribute, static_cast<double> (peakDb.load (relaxed)));
    state.setAttribute (heldPeakAttribute, static_cast<double> (heldPeakDb.load (relaxed)));
    copyXmlToBinary (state, destData);
}

void VelkorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = getXmlFromBinary (data, sizeInBytes);

    if (state == nullptr || ! state->hasTagName (stateTag))
        return;

    // "inf", "nan" or an exponent beyond the float range would narrow to a non-finite level.
    const auto restoredLevel = [&state] (const juce::Identifier& name) {
        return finiteOr (static_cast<float> (state->getDoubleAttribute (name, silenceDb)), silenceDb);
    };

    holdPeakEnabled.store (state->getBoolAttribute (holdPeakAttribute, false), relaxed);
    peakDb.store (restoredLevel (peakLevelAttribute), relaxed);
    heldPeakDb.store (restoredLevel (heldPeakAttribute), relaxed);
}

//==============================================================================
bool VelkorProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    juce::Logger::writeToLog ("Velkor: Checking bus layout");

    const auto mainOutput = layouts.getMainOutputChannelSet();
    const auto mainInput = layouts.getMainInputChannelSet();

    if (mainOutput != juce::AudioChannelSet::mono() && mainOutput != juce::AudioChannelSet::stereo())
    {
        juce::Logger::writeToLog ("Velkor: Unsupported output layout");
        return false;
    }

    if (mainOutput != mainInput)
    {
        juce::Logger::writeToLog ("Velkor: Input/Output layout mismatch");
        return false;
    }

    juce::Logger::writeToLog ("Velkor: Bus layout accepted");
    return true;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelkorProcessor();
}
