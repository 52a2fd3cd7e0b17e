#include "XScreen.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    XScreen::installErrorHandler();
    // The host's message thread: the plug-in's editor and timers run on it through the run
    // loop that JUCE's hosting hands to the plug-in.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
