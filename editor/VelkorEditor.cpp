#include "VelkorEditor.h"

#include <cmath>
#include <iterator>

namespace
{
// A bar's dB range and the marks of its scale, listed from the bottom of the bar to the top.
struct BarScale
{
    float minDb;
    float maxDb;
    const float* marks;
    size_t numMarks;
};

constexpr float integratedMarks[] = { -70.0f, -60.0f, -50.0f, -40.0f, -30.0f, -24.0f, -22.0f,
                                      -20.0f, -16.0f, -12.0f, -8.0f, -4.0f, 0.0f };
constexpr float shortTermMarks[] = { -70.0f, -60.0f, -50.0f, -40.0f, -30.0f, -24.0f,
                                     -18.0f, -12.0f, -9.0f, -6.0f, -3.0f, 0.0f };
constexpr float rmsMarks[] = { -60.0f, -48.0f, -36.0f, -24.0f, -18.0f,
                               -12.0f, -9.0f, -6.0f, -3.0f, 0.0f };
constexpr float peakMarks[] = { -60.0f, -48.0f, -36.0f, -24.0f, -18.0f, -12.0f,
                                -6.0f, -3.0f, 0.0f, 3.0f, 6.0f, 12.0f };

constexpr BarScale integratedScale { -70.0f, 0.0f, integratedMarks, std::size (integratedMarks) };
constexpr BarScale shortTermScale { -70.0f, 0.0f, shortTermMarks, std::size (shortTermMarks) };
constexpr BarScale rmsScale { -60.0f, 0.0f, rmsMarks, std::size (rmsMarks) };
constexpr BarScale peakScale { -60.0f, 12.0f, peakMarks, std::size (peakMarks) };

constexpr const char* captions[] = { "Integrated LUFS:", "Short-term LUFS:", "RMS Level:", "Peak Level:" };

const juce::Colour barColours[] = { juce::Colour (0xFF00FF00), juce::Colour (0xFF00C832),
                                    juce::Colour (0xFF009664), juce::Colour (0xFFFF3232) };

juce::Font labelFont()
{
#if JUCE_MAJOR_VERSION >= 8
    // Legacy metrics keep the text where the height-only constructor of earlier versions put it.
    return juce::Font (juce::FontOptions (14.0f)
                           .withName (juce::Font::getDefaultSansSerifFontName())
                           .withStyle ("Regular")
                           .withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font (14.0f);
#endif
}
} // namespace

VelkorEditor::VelkorEditor (VelkorProcessor& processorToShow)
    : AudioProcessorEditor (processorToShow), audioProcessor (processorToShow)
{
    // The size changes from 0 by 0, so the layout runs in here, before the labels are styled
    // and added and before the bars have their colours.
    setSize (700, 500);
    setName ("Tarnwell");

    // With no parent and no look-and-feel of its own yet, this colours the framework's default
    // look-and-feel, shared by every component of the module that has none of its own; the
    // colour stays black after the editor closes.
    getLookAndFeel().setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::black);

    for (auto& label : labels)
    {
        addAndMakeVisible (label);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setJustificationType (juce::Justification::centred);
        label.setFont (labelFont());
    }

    for (size_t i = 0; i < bars.size(); ++i)
        bars[i].colour = barColours[i];

    for (size_t i = 0; i < bars.size(); ++i)
        labels[i].setText (captions[i], juce::dontSendNotification);

    addAndMakeVisible (holdPeakButton);
    holdPeakButton.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    holdPeakButton.setButtonText ("Hold Peak");
    // Shows the flag as it is without echoing it back through buttonClicked: the listener is
    // added afterwards and no notification goes out.
    holdPeakButton.setToggleState (audioProcessor.holdPeakEnabled.load (std::memory_order_relaxed),
                                   juce::dontSendNotification);
    holdPeakButton.addListener (this);

    startTimer (33);
}

VelkorEditor::~VelkorEditor()
{
    // No refresh may run once the members start going away.
    stopTimer();
}

void VelkorEditor::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    const auto headerHeight = juce::jmin (height, 40);
    holdPeakButton.setBounds ((width - 120) / 2, (headerHeight - 30) / 2, 120, 30);

    const auto areaTop = headerHeight + 10;
    const auto areaWidth = juce::jmax (0, width - 20);
    const auto areaHeight = juce::jmax (0, height - headerHeight - 20);

    // Left unclamped: at very small sizes the bar records keep the computed (possibly negative)
    // sizes, and the framework clamps the labels' sizes itself.
    const auto columnWidth = (areaWidth - 320) / 4;

    // 50 pixels left of the first column and 40 between columns hold the scale numbers.
    auto columnX = [columnWidth] (int index) { return 60 + index * (columnWidth + 40); };

    for (int i = 0; i < 4; ++i)
        labels[(size_t) i].setBounds (columnX (i), areaTop, columnWidth, 25);

    for (int i = 0; i < 4; ++i)
        labels[(size_t) i + 4].setBounds (columnX (i), areaTop + 25, columnWidth, 25);

    for (int i = 0; i < 4; ++i)
    {
        auto& bar = bars[(size_t) i];
        bar.x = columnX (i);
        bar.y = areaTop + 50;
        bar.width = columnWidth;
        bar.height = areaHeight - 60;
    }
}

void VelkorEditor::timerCallback()
{
    updateDisplayValues();
    repaint();
}

void VelkorEditor::updateDisplayValues()
{
    // All four are copied before any text is made, so the bars and the read-outs always show
    // the same copy even while the audio thread goes on writing.
    bars[0].valueDb = audioProcessor.integratedLufs.load (std::memory_order_relaxed);
    bars[1].valueDb = audioProcessor.shortTermLufs.load (std::memory_order_relaxed);
    bars[2].valueDb = audioProcessor.rmsDb.load (std::memory_order_relaxed);
    bars[3].valueDb = audioProcessor.peakDb.load (std::memory_order_relaxed);

    // The framework's fixed-point formatting ignores the user's locale: always a point, no grouping.
    for (size_t i = 0; i < bars.size(); ++i)
        labels[i + 4].setText (juce::String ((double) bars[i].valueDb, 1, false) + " dB",
                               juce::dontSendNotification);
}

void VelkorEditor::buttonClicked (juce::Button* button)
{
    // The toggle has already flipped its own state when its listeners hear of the click.
    if (button == &holdPeakButton)
        audioProcessor.holdPeakEnabled.store (holdPeakButton.getToggleState(), std::memory_order_relaxed);
}

void VelkorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    for (const auto& bar : bars)
        drawMeterBar (g, bar);
}

void VelkorEditor::drawMeterBar (juce::Graphics& g, const MeterBar& bar)
{
    const auto& scale = &bar == &bars[0] ? integratedScale
                      : &bar == &bars[1] ? shortTermScale
                      : &bar == &bars[2] ? rmsScale
                                         : peakScale;

    g.setColour (juce::Colours::darkgrey);
    g.fillRect (bar.x, bar.y, bar.width, bar.height);

    // Logarithmic in the distance above the minimum; the strict comparison also leaves NaN
    // (and minus infinity) with an empty bar, while plus infinity is limited to a full one.
    auto fillFraction = 0.0f;

    if (bar.valueDb > scale.minDb)
        fillFraction = juce::jlimit (0.0f, 1.0f,
                                     std::log10 ((bar.valueDb - scale.minDb) + 1.0f)
                                         / std::log10 ((scale.maxDb - scale.minDb) + 1.0f));

    const auto fillHeight = (int) ((float) bar.height * fillFraction);
    g.setColour (bar.colour);
    g.fillRect (bar.x, bar.y + bar.height - fillHeight, bar.width, fillHeight);

    g.setColour (juce::Colours::darkgrey.brighter (0.2f));
    g.drawRect (juce::Rectangle<float> ((float) bar.x, (float) bar.y, (float) bar.width, (float) bar.height), 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (11.0f);

    for (size_t i = 0; i < scale.numMarks; ++i)
    {
        const auto markDb = scale.marks[i];

        // The marks follow a 0.6 power of the linear fraction, not the fill's logarithm, so a
        // mark and the fill for the same value line up only at the two ends of the scale.
        auto position = 0.0f;

        if (markDb > scale.minDb)
            position = juce::jlimit (0.0f, 1.0f, std::pow ((markDb - scale.minDb) / (scale.maxDb - scale.minDb), 0.6f));

        const auto lineY = (float) (bar.y + bar.height) - (float) bar.height * position;
        g.drawLine ((float) bar.x, lineY, (float) (bar.x + bar.width), lineY, 1.0f);

        const auto numberTop = (int) (lineY - 7.0f);
        g.drawText (juce::String ((int) markDb),
                    juce::Rectangle<float> ((float) (bar.x - 45), (float) numberTop, 40.0f, 14.0f),
                    juce::Justification::right,
                    true);
    }
}
