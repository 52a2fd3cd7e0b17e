/*
 * Exercises the editor from the outside: its creation through the processor, its children, its
 * layout arithmetic, the read-out texts, the hold toggle and the colour it leaves in the default
 * look-and-feel. Readings travel from the processor's atomics through a refresh into the bar
 * records and labels, while the toggle's state travels the other way, into the hold flag, when it
 * is clicked. A fixture test has to open the editor before it refreshes, takes a snapshot or looks
 * up a child, and has to set the hold flag before opening if the toggle is to show it.
 */
#include "EditorTestFixture.h"
#include "support/TestSignals.h"

#include <cmath>
#include <cstring>

namespace
{
using Bounds = juce::Rectangle<int>;

TEST (ProcessorEditorHooks, ProcessorHasAnEditorAndCreatesAVelkorEditor)
{
    // Declared before the editor's pointer so that it is destroyed after it: the editor keeps a
    // reference to its processor.
    VelkorProcessor processor;
    EXPECT_TRUE (processor.hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    EXPECT_NE (dynamic_cast<VelkorEditor*> (created.get()), nullptr);
    EXPECT_EQ (&created->processor, &processor);
}

TEST_F (EditorTest, OpensAsFixedSizeTarnwellWithCaptionsEmptyReadOutsAndToggle)
{
    auto& e = openEditor();

    EXPECT_EQ (e.getWidth(), 700);
    EXPECT_EQ (e.getHeight(), 500);
    EXPECT_FALSE (e.isResizable());
    EXPECT_EQ (e.getName(), "Tarnwell");

    // Asserted, not merely expected: the label and toggle lookups below go by child index and
    // dereference what they find, so a wrong count has to end the test here.
    ASSERT_EQ (e.getNumChildComponents(), 9);

    const char* captions[] = { "Integrated LUFS:", "Short-term LUFS:", "RMS Level:", "Peak Level:" };

    // Indices 0 to 3 are the captions and 4 to 7 the read-outs, which stay blank until the first
    // refresh; the toggle is child 8.
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        auto& l = label (i);
        EXPECT_TRUE (l.isVisible());
        EXPECT_EQ (l.getText(), i < 4 ? juce::String (captions[i]) : juce::String());
        EXPECT_EQ (l.findColour (juce::Label::textColourId), juce::Colours::white);
        EXPECT_EQ (l.getJustificationType(), juce::Justification::centred);

        const auto font = l.getFont();
        EXPECT_EQ (font.getHeight(), 14.0f);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (font.getTypefaceStyle(), "Regular");
        EXPECT_FALSE (font.isUnderlined());
    }

    auto& toggle = holdToggle();
    EXPECT_TRUE (toggle.isVisible());
    EXPECT_EQ (toggle.getButtonText(), "Hold Peak");
    EXPECT_EQ (toggle.findColour (juce::ToggleButton::textColourId), juce::Colours::white);
    EXPECT_FALSE (toggle.getToggleState());

    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_EQ (e.getTimerInterval(), 33);

    const juce::uint32 colours[] = { 0xFF00FF00, 0xFF00C832, 0xFF009664, 0xFFFF3232 };

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (e.getBars()[i].valueDb, -70.0f);
        EXPECT_EQ (e.getBars()[i].colour.getARGB(), colours[i]);
    }
}

TEST_F (EditorTest, LayoutAt700By500MatchesTheTable)
{
    auto& e = openEditor();

    EXPECT_EQ (holdToggle().getBounds(), Bounds (290, 5, 120, 30));

    // Columns are 90 wide with gaps of 40, so each starts 130 after the last: 60, 190, 320, 450.
    const int columnX[] = { 60, 190, 320, 450 };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (label (i).getBounds(), Bounds (columnX[i], 50, 90, 25));
        EXPECT_EQ (label (i + 4).getBounds(), Bounds (columnX[i], 75, 90, 25));

        const auto& bar = e.getBars()[(size_t) i];
        EXPECT_EQ (Bounds (bar.x, bar.y, bar.width, bar.height), Bounds (columnX[i], 100, 90, 380));
    }
}

// At small sizes the column width and the bar height go to zero or below and stay there in the
// bar records; only the area is clamped, and the framework clamps the labels' sizes itself.
TEST_F (EditorTest, LayoutAtSmallSizesKeepsUnclampedValues)
{
    struct Case
    {
        int width, height;
        Bounds toggle;
        int columnWidth, areaTop, barHeight;
    };

    // From 344 down to 101 the column widths fit (width - 340) / 4, truncated toward zero: 344
    // gives 1, 343 gives 0 and 101 gives -239 / 4 = -59. At width 0 the clamped area takes over,
    // so the column is -320 / 4 = -80 and not -85.
    const Case cases[] = {
        { 344, 500, { 112, 5, 120, 30 }, 1, 50, 380 }, // the last width with a positive column
        { 343, 500, { 111, 5, 120, 30 }, 0, 50, 380 },
        { 333, 120, { 106, 5, 120, 30 }, -1, 50, 0 }, // -7 / 4 truncates toward zero
        { 300, 100, { 90, 5, 120, 30 }, -10, 50, -20 },
        { 101, 20, { -9, -5, 120, 30 }, -59, 30, -60 }, // header 20; -19 / 2 and -10 / 2 truncate
        { 0, 0, { -60, -15, 120, 30 }, -80, 10, -60 },
    };

    // One editor goes through every size, so a layout that depended on the previous one would show
    // up as a mismatch.
    auto& e = openEditor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        e.setSize (c.width, c.height);

        EXPECT_EQ (holdToggle().getBounds(), c.toggle);

        for (int i = 0; i < 4; ++i)
        {
            // The step between columns shrinks with the width and can turn negative: a column of
            // -10 puts the bars at 60, 90, 120 and 150, while -80 puts them at 60, 20, -20 and
            // -60.
            const auto x = 60 + i * (c.columnWidth + 40);
            const auto& bar = e.getBars()[(size_t) i];
            EXPECT_EQ (Bounds (bar.x, bar.y, bar.width, bar.height),
                       Bounds (x, c.areaTop + 50, c.columnWidth, c.barHeight));
            EXPECT_EQ (label (i).getBounds(), Bounds (x, c.areaTop, juce::jmax (0, c.columnWidth), 25));
            EXPECT_EQ (label (i + 4).getBounds(), Bounds (x, c.areaTop + 25, juce::jmax (0, c.columnWidth), 25));
        }
    }
}

// Each read-out shows its own bar's reading, so the four readings in a row differ.
TEST_F (EditorTest, RefreshWritesEachReadingWithOneDecimalAndUnit)
{
    using testsignals::infinity;
    using testsignals::notANumber;

    struct Case
    {
        float readings[4];
        const char* texts[4];
    };

    // The values probe the rounding: -0.03 rounds to zero but keeps its sign, and -18.25 is an
    // exact tie in binary that comes out as -18.2.
    const Case cases[] = {
        { { -70.0f, -23.0f, -0.03f, 1234.56f }, { "-70.0 dB", "-23.0 dB", "-0.0 dB", "1234.6 dB" } },
        { { -18.25f, 0.0f, -120.0f, 6.04f }, { "-18.2 dB", "0.0 dB", "-120.0 dB", "6.0 dB" } },
        { { notANumber, infinity, -infinity, -6.0f }, { "nan dB", "inf dB", "-inf dB", "-6.0 dB" } },
    };

    auto& e = openEditor();

    for (const auto& c : cases)
    {
        setReadings (c.readings[0], c.readings[1], c.readings[2], c.readings[3]);
        refresh();

        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (c.texts[i]);
            EXPECT_EQ (label (i + 4).getText(), c.texts[i]);

            // The bar keeps the reading as it is, NaN included: compared bit for bit.
            const auto copied = e.getBars()[(size_t) i].valueDb;
            // An ordinary comparison would fail for NaN, which is unequal even to itself.
            EXPECT_EQ (std::memcmp (&copied, &c.readings[i], sizeof copied), 0) << copied;
        }
    }
}

// The read-outs and captions are white text centred in their boxes.
TEST_F (EditorTest, CaptionsAndReadOutsDrawWhiteCentredText)
{
    openEditor();
    setReadings (-23.0f, -20.0f, -18.0f, -6.0f);
    // Without this the read-outs would still be empty and their boxes would hold no lit pixels.
    refresh();
    const auto image = snapshot();

    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        const auto box = label (i).getBounds();
        // The span starts inverted, so the first lit pixel sets both ends. With no ink its
        // midpoint would still be the box's centre (150 and 59 give 105 for the first column), so
        // only the pixel count catches missing text.
        int lit = 0, left = box.getRight(), right = box.getX() - 1;

        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);

                if (c.getBrightness() > 0.5f)
                {
                    // Brightness follows the strongest channel, so coloured text would count as
                    // lit too; equal channels show that the text is white or a grey edge of it.
                    EXPECT_TRUE (c.getRed() == c.getGreen() && c.getGreen() == c.getBlue()) << x << "," << y;
                    ++lit;
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
            }

        EXPECT_GT (lit, 20);
        // The right end is inclusive, hence the 1: ink from 80 to 129 is centred on 105.
        EXPECT_NEAR ((left + right + 1) / 2.0, box.getCentreX(), 2.0);
    }
}

// Pixels of the tick inside the toggle's box, which LookAndFeel_V4 draws 4 pixels in from the
// toggle's left edge; the editor paints black everywhere behind the toggle.
int countTickPixels (const juce::Image& image, const juce::Component& toggle)
{
    // Lies inside the tick box's outline, which would otherwise be counted and break the check for
    // exactly zero pixels when hold is off.
    const auto tickArea = Bounds (toggle.getX() + 6, toggle.getY() + 9, 12, 12);
    int count = 0;

    for (int y = tickArea.getY(); y < tickArea.getBottom(); ++y)
        for (int x = tickArea.getX(); x < tickArea.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                ++count;

    return count;
}

TEST_F (EditorTest, OpeningShowsTheHoldFlagAndLeavesItAlone)
{
    for (const auto hold : { false, true })
    {
        SCOPED_TRACE (hold);
        // Stored before opening, because the toggle takes its state from the flag at that moment.
        // The pass with true also catches an editor that writes its own default back over the
        // flag.
        processor.holdPeakEnabled.store (hold);
        openEditor();

        EXPECT_EQ (holdToggle().getToggleState(), hold);
        EXPECT_EQ (processor.holdPeakEnabled.load(), hold);

        const auto tickPixels = countTickPixels (snapshot(), holdToggle());
        if (hold)
            EXPECT_GT (tickPixels, 10);
        else
            EXPECT_EQ (tickPixels, 0);
    }
}

TEST_F (EditorTest, EachClickWritesTheHoldFlag)
{
    openEditor();
    auto& toggle = holdToggle();

    click (toggle);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_TRUE (processor.holdPeakEnabled.load());

    click (toggle);
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_FALSE (processor.holdPeakEnabled.load());
}

// The toggle reads the flag only when the editor opens: a restore changes the flag under it,
// and the next click then sets the flag to the toggle's own new state.
TEST_F (EditorTest, StateRestoreWhileOpenLeavesTheToggleAsItWas)
{
    openEditor();
    auto& toggle = holdToggle();

    processor.holdPeakEnabled.store (true); // what a restore of a state saved with hold on writes
    refresh();
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (countTickPixels (snapshot(), toggle), 0);

    // The toggle goes from off to on and writes true over a flag that is already true; a click
    // that inverted the flag instead would leave it false.
    click (toggle);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_TRUE (processor.holdPeakEnabled.load());
}

TEST (EditorLookAndFeel, WindowBackgroundStaysBlackAfterTheEditorIsDeleted)
{
    auto& defaultLookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    // The default look-and-feel is shared by the whole process, so an earlier test's editor may
    // have left it black already; starting from red proves that this editor sets the colour.
    defaultLookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::red);

    {
        VelkorProcessor processor;
        VelkorEditor editor (processor);
    }

    EXPECT_EQ (defaultLookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), juce::Colours::black);

    // A component with no colour or look-and-feel of its own falls back to the default one, so it
    // sees the change as well.
    juce::Component unrelated;
    EXPECT_EQ (unrelated.findColour (juce::ResizableWindow::backgroundColourId), juce::Colours::black);
}
} // namespace
