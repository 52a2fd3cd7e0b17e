#pragma once

#include "editor/MeterBar.h"
#include "processor/VelkorProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The plug-in's 700 by 500 window: four bar meters with dB scales, a caption and a numeric
// read-out above each, and the "Hold Peak" toggle, refreshed from the processor every 33 ms.
class VelkorEditor : public juce::AudioProcessorEditor,
                     public juce::Timer,
                     public juce::Button::Listener
{
public:
    explicit VelkorEditor (VelkorProcessor& processorToShow);
    ~VelkorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void timerCallback() override;

    void buttonClicked (juce::Button* button) override;

    // The bars as last laid out and refreshed; the labels and the toggle are reachable as the
    // editor's children.
    const std::array<MeterBar, 4>& getBars() const noexcept { return bars; }

private:
    void updateDisplayValues();
    void drawMeterBar (juce::Graphics& g, const MeterBar& bar);

    VelkorProcessor& audioProcessor;
    std::array<juce::Label, 8> labels;
    juce::ToggleButton holdPeakButton;
    std::array<MeterBar, 4> bars;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelkorEditor)
};
