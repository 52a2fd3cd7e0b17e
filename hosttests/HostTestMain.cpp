#include "XScreen.h"

#include <gtest/gtest.h>

// The host's message thread (the GUI test environment starts JUCE on a private X display): the
// plug-in's editor and timers run on it through the run loop that JUCE's hosting hands to the
// plug-in.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    XScreen::installErrorHandler();
    return RUN_ALL_TESTS();
}
