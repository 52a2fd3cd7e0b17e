#include "HostedVelkor.h"
#include "XScreen.h"
#include "engine/LoudnessMeter.h"
#include "processor/VelkorMeterSettings.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

namespace
{
constexpr int blockSize = 480; // ten periods of 1 kHz at 48 kHz: the blocks of a stretch alike
// A loud second, then a steady quieter tone for longer than the short-term window: the
// integrated bar still counts the loud second, the short-term bar no longer does, so the two
// bars stand at clearly different heights.
constexpr int loudBlocks = 100;
constexpr int blockCount = 450;
constexpr float loudAmplitude = 0.6f, steadyAmplitude = 0.2f;
constexpr int margin = 20;

const juce::Colour hostBackground (0xFF3050A0);
const juce::Colour editorBackground (0xFF000000);
const juce::Colour barBox (0xFF555555);

// Block number block of the 1 kHz tone, on both channels.
juce::AudioBuffer<float> toneBlock (int block)
{
    const auto amplitude = block < loudBlocks ? loudAmplitude : steadyAmplitude;
    return testsignals::bufferOf (2, [block, amplitude] (int) {
        return testsignals::sine (1000.0, amplitude, HostedVelkor::sampleRate, blockSize, static_cast<int64_t> (block) * blockSize);
    });
}

struct Readings
{
    float integratedLufs = -70.0f, shortTermLufs = -70.0f;
};

// The processor copies the engine's two loudness values after every block; fed the same blocks
// from a fresh preparation, this engine ends on the values the editor must show.
Readings predictReadings()
{
    LoudnessMeter meter (HostedVelkor::sampleRate, velkorMeterSettings());

    for (int block = 0; block < blockCount; ++block)
    {
        const auto buffer = toneBlock (block);
        meter.processBlock (buffer.getArrayOfReadPointers(), 2, blockSize);
    }
    return { meter.getIntegratedLufs(), meter.getShortTermLufs() };
}

// The fill of a -70..0 dB bar 380 pixels high, on the editor's logarithmic mapping.
int fillHeight (float valueDb)
{
    auto fraction = 0.0f;
    if (valueDb > -70.0f)
        fraction = juce::jlimit (0.0f, 1.0f, std::log10 ((valueDb + 70.0f) + 1.0f) / std::log10 (71.0f));
    return (int) (380.0f * fraction);
}

// The pixel rows that the one-pixel scale lines of a -70..0 dB bar touch: each line is centred
// on (480 - 380 p), p the 0.6 power of the mark's fraction of the scale, and anti-aliased.
std::set<int> scaleLineRows (const std::vector<float>& marks)
{
    std::set<int> rows;
    for (const auto mark : marks)
    {
        const auto position = mark > -70.0f ? juce::jlimit (0.0f, 1.0f, std::pow ((mark + 70.0f) / 70.0f, 0.6f)) : 0.0f;
        const auto lineY = 480.0f - 380.0f * position;
        for (auto row = (int) std::floor (lineY - 0.5f); row <= (int) std::floor (lineY + 0.5f); ++row)
            rows.insert (row);
    }
    return rows;
}

// The host's frame around the plug-in's view, in a colour the editor never draws, so that the
// view's extent shows in the screenshot.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& view)
    {
        setOpaque (true);
        addAndMakeVisible (view);
        view.setTopLeftPosition (margin, margin);
        setSize (view.getWidth() + 2 * margin, view.getHeight() + 2 * margin);
    }

    void paint (juce::Graphics& g) override { g.fillAll (hostBackground); }
};

juce::Image toImage (const XScreen::Grab& grab)
{
    juce::Image image (juce::Image::ARGB, grab.width, grab.height, false);
    for (int y = 0; y < grab.height; ++y)
        for (int x = 0; x < grab.width; ++x)
            image.setPixelAt (x, y, juce::Colour (grab.at (x, y)));
    return image;
}
} // namespace

TEST (HostedEditor, ShowsTheIntegratedAndShortTermLoudnessOfAToneInItsBars)
{
    HostedVelkor hosted;
    hosted.prepare (juce::AudioChannelSet::stereo(), blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> view (hosted.plugin().createEditorIfNeeded());
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->getWidth(), 700);
    EXPECT_EQ (view->getHeight(), 500);

    auto window = std::make_unique<HostWindow> (*view);
    window->setTopLeftPosition (40, 30);
    window->addToDesktop (0);
    window->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

    // The host's audio thread runs while its message thread keeps the editor refreshing.
    std::atomic<bool> fed { false };
    std::thread audio ([&hosted, &fed] {
        juce::MidiBuffer midi;
        for (int block = 0; block < blockCount; ++block)
        {
            auto buffer = toneBlock (block);
            hosted.plugin().processBlock (buffer, midi);
            if (block % 40 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        fed = true;
    });
    while (! fed)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    audio.join();

    // The readings are frozen now; several refreshes make sure the editor shows the last ones.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

    const auto origin = view->getScreenPosition();
    const auto grab = XScreen::grabRoot (origin.x - margin, origin.y - margin, 700 + 2 * margin, 500 + 2 * margin);
    ASSERT_EQ (grab.width, 700 + 2 * margin) << "no screenshot";
    const auto screenshot = juce::File (VELKOR_SCREENSHOT_DIR).getChildFile ("hosted-editor.png");
    screenshot.deleteFile();
    if (juce::FileOutputStream out (screenshot); out.openedOk())
        juce::PNGImageFormat().writeImageToStream (toImage (grab), out);

    // Pixels relative to the editor's top left corner.
    const auto pixel = [&grab] (int x, int y) { return juce::Colour (grab.at (x + margin, y + margin)); };

    // The view fills exactly 700 by 500 pixels of the host's frame.
    EXPECT_EQ (pixel (0, 0), editorBackground);
    EXPECT_EQ (pixel (699, 499), editorBackground);
    EXPECT_EQ (pixel (-1, 250), hostBackground);
    EXPECT_EQ (pixel (700, 250), hostBackground);
    EXPECT_EQ (pixel (350, -1), hostBackground);
    EXPECT_EQ (pixel (350, 500), hostBackground);

    const auto readings = predictReadings();
    const struct
    {
        const char* name;
        int left;
        float valueDb;
        juce::Colour fill;
        std::vector<float> marks;
    } bars[] = {
        { "integrated", 60, readings.integratedLufs, juce::Colour (0xFF00FF00), { -70, -60, -50, -40, -30, -24, -22, -20, -16, -12, -8, -4, 0 } },
        { "short-term", 190, readings.shortTermLufs, juce::Colour (0xFF00C832), { -70, -60, -50, -40, -30, -24, -18, -12, -9, -6, -3, 0 } },
    };

    for (const auto& bar : bars)
    {
        SCOPED_TRACE (bar.name);
        const auto lineRows = scaleLineRows (bar.marks);
        const auto isLine = [&lineRows] (int y) { return lineRows.count (y) != 0; };
        auto expectedTop = 480 - fillHeight (bar.valueDb);
        const auto column = bar.left + 45;

        // Scan inside the outline, skipping the rows where a scale line blends with both colours.
        auto topOfFill = -1;
        for (int y = 101; y < 479; ++y)
        {
            if (isLine (y))
                continue;
            const auto colour = pixel (column, y);
            if (colour == bar.fill && topOfFill < 0)
                topOfFill = y;
            if (y < expectedTop)
                EXPECT_EQ (colour, barBox) << "at y " << y;
            else
                EXPECT_EQ (colour, bar.fill) << "at y " << y;
        }
        while (isLine (expectedTop))
            ++expectedTop;
        EXPECT_EQ (topOfFill, expectedTop) << bar.valueDb << " LUFS";
        EXPECT_EQ (pixel (bar.left + 1, 478), bar.fill);
        EXPECT_EQ (pixel (bar.left + 88, 478), bar.fill);
    }

    window.reset();
    view.reset();
}
