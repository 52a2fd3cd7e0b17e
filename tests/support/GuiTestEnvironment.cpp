#include "PrivateDisplay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <stdexcept>

namespace
{
// For test processes that make components. JUCE's singletons (message manager, default
// look-and-feel, fonts) live for the whole process: one initialiser, created before the first
// test and destroyed after the last, on a private X display started first, since JUCE connects
// to the display as it starts. Listing the tests starts neither.
class GuiTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        try
        {
            display = std::make_unique<PrivateDisplay>();
        }
        catch (const std::exception& e)
        {
            FAIL() << e.what();
        }
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        initialiser.reset();
        display.reset();
    }

private:
    std::unique_ptr<PrivateDisplay> display;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment (new GuiTestEnvironment);
} // namespace
