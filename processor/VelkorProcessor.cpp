#include "VelkorProcessor.h"
#include "editor/VelkorEditor.h"

// Placeholder bodies so the module builds; the real processor replaces them.
VelkorProcessor::VelkorProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

VelkorProcessor::~VelkorProcessor() = default;

const juce::String VelkorProcessor::getName() const { return "Velkor"; }
void VelkorProcessor::prepareToPlay (double, int) {}
void VelkorProcessor::releaseResources() {}
void VelkorProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
double VelkorProcessor::getTailLengthSeconds() const { return 0.0; }
bool VelkorProcessor::acceptsMidi() const { return false; }
bool VelkorProcessor::producesMidi() const { return false; }
bool VelkorProcessor::isMidiEffect() const { return false; }
void VelkorProcessor::reset() {}
juce::AudioProcessorEditor* VelkorProcessor::createEditor() { return new VelkorEditor (*this); }
bool VelkorProcessor::hasEditor() const { return true; }
int VelkorProcessor::getNumPrograms() { return 1; }
int VelkorProcessor::getCurrentProgram() { return 0; }
void VelkorProcessor::setCurrentProgram (int) {}
const juce::String VelkorProcessor::getProgramName (int) { return {}; }
void VelkorProcessor::changeProgramName (int, const juce::String&) {}
void VelkorProcessor::getStateInformation (juce::MemoryBlock&) {}
void VelkorProcessor::setStateInformation (const void*, int) {}
bool VelkorProcessor::isBusesLayoutSupported (const BusesLayout&) const { return true; }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelkorProcessor();
}
