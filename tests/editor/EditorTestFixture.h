#pragma once

#include "editor/VelkorEditor.h"
#include "processor/VelkorProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A processor with its editor, rendered headless: readings go into the processor's atomics, a
// refresh copies them into the editor, and a snapshot at scale 1 gives the pixels a user sees.
class EditorTest : public ::testing::Test
{
protected:
    VelkorEditor& openEditor()
    {
        editor = std::make_unique<VelkorEditor> (processor);
        return *editor;
    }

    void setReadings (float integrated, float shortTerm, float rms, float peak)
    {
        processor.integratedLufs.store (integrated);
        processor.shortTermLufs.store (shortTerm);
        processor.rmsDb.store (rms);
        processor.peakDb.store (peak);
    }

    void refresh() { editor->timerCallback(); }

    juce::Image snapshot() const
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    // The children in the order the editor adds them: the captions, the read-outs, the toggle.
    juce::Label& label (int index) const
    {
        auto* child = dynamic_cast<juce::Label*> (editor->getChildComponent (index));
        EXPECT_NE (child, nullptr) << "child " << index << " is not a label";
        return *child;
    }

    juce::Button& holdToggle() const
    {
        auto* child = dynamic_cast<juce::Button*> (editor->getChildComponent (8));
        EXPECT_NE (child, nullptr) << "child 8 is not the toggle";
        return *child;
    }

    // A left-button press and release inside the button, through the same handlers a real
    // mouse reaches; no message loop is needed.
    static void click (juce::Component& button)
    {
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();

        auto event = [&] (juce::ModifierKeys mods) {
            return juce::MouseEvent (source, centre, mods, juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation,
                                     juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY,
                                     &button, &button, now, centre, now, 1, false);
        };

        button.mouseDown (event (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
        button.mouseUp (event (juce::ModifierKeys()));
    }

    static juce::uint32 argbAt (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getARGB();
    }

    VelkorProcessor processor;
    std::unique_ptr<VelkorEditor> editor;
};
