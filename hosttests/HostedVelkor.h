#pragma once

#include "Vst3Interfaces.h"

#include <memory>

// One instance of the built Velkor.vst3, loaded by its path through JUCE's VST3 hosting, with
// the raw VST3 interfaces a DAW would use next to JUCE's view of them.
class HostedVelkor
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int maxBlockSize = 512;

    // The bundle under test: VELKOR_VST3_BUNDLE from the environment when set (for testing an
    // installed copy), otherwise the one this build produced.
    static juce::File bundle();
    // The description JUCE's scanner makes of the bundle; fails the test unless it holds
    // exactly one plug-in.
    static juce::PluginDescription describe();

    HostedVelkor();
    explicit HostedVelkor (const juce::PluginDescription& description);
    ~HostedVelkor();

    juce::AudioPluginInstance& plugin() { return *instance; }
    Steinberg::Vst::IComponent& component() { return *componentInterface; }
    Steinberg::Vst::IAudioProcessor& audioProcessor() { return *processorInterface; }

    // Sets the same channel set on the input and output bus, then activates processing.
    void prepare (const juce::AudioChannelSet& channels, int blockSize = maxBlockSize);

    // The component state through IComponent::getState: what a host stores in its project.
    juce::MemoryBlock getComponentState();
    bool setComponentState (const juce::MemoryBlock& state);

private:
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    Steinberg::Vst::IComponent* componentInterface = nullptr;
    Steinberg::Vst::IAudioProcessor* processorInterface = nullptr;

    JUCE_DECLARE_NON_COPYABLE (HostedVelkor)
};
