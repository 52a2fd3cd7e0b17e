#pragma once

#include "processor/VelkorProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Placeholder: the real editor replaces it.
class VelkorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VelkorEditor (VelkorProcessor& processor);
    ~VelkorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    VelkorProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkorEditor)
};
