#include "VelkorEditor.h"

VelkorEditor::VelkorEditor (VelkorProcessor& processor)
    : AudioProcessorEditor (processor), audioProcessor (processor)
{
    setSize (700, 500);
}

VelkorEditor::~VelkorEditor() = default;

void VelkorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
