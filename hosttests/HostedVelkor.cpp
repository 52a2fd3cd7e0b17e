/*
 * Loads the built plug-in through JUCE's VST3 hosting and then fetches the component and audio
 * processor interfaces from the same instance. Audio goes through the JUCE instance, while state
 * goes through the component by way of a ComponentStateStream. Loading problems throw from the
 * constructor, whereas a wrong scan result or a refused layout is recorded as a test failure.
 */
#include "HostedVelkor.h"

#include "ComponentStateStream.h"

#include <gtest/gtest.h>

juce::File HostedVelkor::bundle()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("VELKOR_VST3_BUNDLE", {});
    return juce::File (fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (VELKOR_BUILT_BUNDLE));
}

juce::PluginDescription HostedVelkor::describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle().getFullPathName());

    // ADD_FAILURE does not leave the function, so an empty description is returned explicitly.
    if (found.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << bundle().getFullPathName() << ", found " << found.size();
        return {};
    }

    return *found.getFirst();
}

HostedVelkor::HostedVelkor() : HostedVelkor (describe())
{
}

HostedVelkor::HostedVelkor (const juce::PluginDescription& description)
{
#if JUCE_VERSION >= 0x08000b
    // Since the format manager moved into the headless module (8.0.11) it takes ownership by type.
    formats.addFormat (std::make_unique<juce::VST3PluginFormat>());
#else
    formats.addFormat (new juce::VST3PluginFormat());
#endif

    juce::String error;
    instance = formats.createPluginInstance (description, sampleRate, maxBlockSize, error);
    if (instance == nullptr)
        throw std::runtime_error ("cannot load " + bundle().getFullPathName().toStdString() + ": " + error.toStdString());

    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { found = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* found = nullptr;
    } finder;
    // The visitor runs within this call; found stays null if the instance offers no VST3 client.
    instance->getExtensions (finder);
    componentInterface = finder.found;

    // queryInterface hands over a reference that the destructor must release. The component
    // pointer is only borrowed from the instance.
    if (componentInterface == nullptr
        || componentInterface->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processorInterface) != Steinberg::kResultOk
        || processorInterface == nullptr)
        throw std::runtime_error ("the loaded component has no IAudioProcessor");
}

HostedVelkor::~HostedVelkor()
{
    // Released before the instance goes, because the interface belongs to the component which that
    // instance hosts.
    if (processorInterface != nullptr)
        processorInterface->release();
    instance.reset();
}

void HostedVelkor::prepare (const juce::AudioChannelSet& channels, int blockSize)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);
    // The layout has to be in place before prepareToPlay, which starts processing with it.
    if (! instance->setBusesLayout (layout))
        ADD_FAILURE() << "the host could not set " << channels.getDescription();
    instance->prepareToPlay (sampleRate, blockSize);
}

juce::MemoryBlock HostedVelkor::getComponentState()
{
    ComponentStateStream stream;
    EXPECT_EQ (componentInterface->getState (&stream), Steinberg::kResultOk);
    return stream.getData();
}

bool HostedVelkor::setComponentState (const juce::MemoryBlock& state)
{
    // The stream copies the state and starts at position 0, so the plug-in reads it from the first
    // byte.
    ComponentStateStream stream (state);
    return componentInterface->setState (&stream) == Steinberg::kResultOk;
}
