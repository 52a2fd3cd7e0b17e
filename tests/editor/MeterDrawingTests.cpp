#include "EditorTestFixture.h"
#include "support/TestSignals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr juce::uint32 black = 0xFF000000;
constexpr juce::uint32 darkgrey = 0xFF555555;
constexpr juce::uint32 outline = 0xFF717171;
constexpr juce::uint32 barColours[] = { 0xFF00FF00, 0xFF00C832, 0xFF009664, 0xFFFF3232 };

struct Scale
{
    float minDb, maxDb;
    std::vector<float> marks;
};

const Scale scales[] = {
    { -70.0f, 0.0f, { -70, -60, -50, -40, -30, -24, -22, -20, -16, -12, -8, -4, 0 } },
    { -70.0f, 0.0f, { -70, -60, -50, -40, -30, -24, -18, -12, -9, -6, -3, 0 } },
    { -60.0f, 0.0f, { -60, -48, -36, -24, -18, -12, -9, -6, -3, 0 } },
    { -60.0f, 12.0f, { -60, -48, -36, -24, -18, -12, -6, -3, 0, 3, 6, 12 } },
};

// Where a mark's line lies: a 0.6 power of the mark's linear place in the scale, measured up
// from the bar's bottom edge, in single precision and not rounded.
float markLineY (const MeterBar& bar, const Scale& scale, float markDb)
{
    auto position = 0.0f;

    if (markDb > scale.minDb)
        position = juce::jlimit (0.0f, 1.0f, std::pow ((markDb - scale.minDb) / (scale.maxDb - scale.minDb), 0.6f));

    return (float) (bar.y + bar.height) - (float) bar.height * position;
}

// The width of a scale number in the 11-point font the bars draw their numbers in.
float scaleTextWidth (const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    // JUCE 8 measures text through a glyph layout; the graphics context's default font has the
    // earlier versions' metrics, so the measurement asks for those too.
    const juce::Font font (juce::FontOptions (11.0f)
                               .withName (juce::Font::getDefaultSansSerifFontName())
                               .withMetricsKind (juce::TypefaceMetricsKind::legacy));
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return juce::Font (11.0f).getStringWidthFloat (text);
#endif
}

// The share of pixel row `row` that a 1-pixel line centred on `lineY` covers.
double rowCoverage (double lineY, int row)
{
    return juce::jlimit (0.0, 1.0, std::min (row + 1.0, lineY + 0.5) - std::max ((double) row, lineY - 0.5));
}

double markCoverage (const MeterBar& bar, const Scale& scale, int row)
{
    double coverage = 0.0;

    for (auto m : scale.marks)
        coverage += rowCoverage (markLineY (bar, scale, m), row);

    return coverage;
}

// The rasteriser keeps coverage in 1/256 steps and blends in 8 bits, so a partly covered pixel
// may sit a level or two away from the ideal mix.
constexpr int blendTolerance = 2;

// The colour of white drawn with the given coverage over `base`, channel by channel.
bool isWhiteOver (juce::Colour actual, juce::Colour base, double coverage)
{
    auto near = [coverage] (int actualChannel, int baseChannel) {
        const auto ideal = baseChannel + coverage * (255 - baseChannel);
        return std::abs (actualChannel - ideal) <= blendTolerance;
    };

    return actual.getAlpha() == 255 && near (actual.getRed(), base.getRed())
        && near (actual.getGreen(), base.getGreen()) && near (actual.getBlue(), base.getBlue());
}

juce::String hex (juce::uint32 argb) { return "0x" + juce::String::toHexString ((juce::int64) argb).toUpperCase(); }

// Checks every pixel inside a bar's outline: the fill colour on the bottom `fillHeight` rows and
// darkgrey above, except on the rows the scale's lines cross, where white covers that base by
// the line's share of the row. Returns a description of the first few wrong pixels.
juce::String checkBarInside (const juce::Image& image, const MeterBar& bar, size_t barIndex, int fillHeight)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto& scale = scales[barIndex];
    const auto fillTop = bar.y + bar.height - fillHeight;
    juce::StringArray wrong;

    for (int row = bar.y + 1; row < bar.y + bar.height - 1 && wrong.size() < 5; ++row)
    {
        const auto base = juce::Colour (row >= fillTop ? barColours[barIndex] : darkgrey);
        const auto coverage = markCoverage (bar, scale, row);

        for (int x = bar.x + 1; x < bar.x + bar.width - 1; ++x)
        {
            const auto actual = pixels.getPixelColour (x, row);
            const auto ok = coverage > 0.0 ? isWhiteOver (actual, base, coverage) : actual == base;

            if (! ok)
            {
                wrong.add ("(" + juce::String (x) + ", " + juce::String (row) + ") is " + hex (actual.getARGB())
                           + ", expected " + hex (base.getARGB()) + " under white " + juce::String (coverage, 2));
                break;
            }
        }
    }

    return wrong.joinIntoString ("; ");
}

// Ink of the scale numbers: anti-aliased white text over the black background.
bool isInk (juce::Colour c) { return c.getRed() > 96 && c.getRed() == c.getGreen() && c.getGreen() == c.getBlue(); }

using MeterDrawingTest = EditorTest;

struct FillCase
{
    size_t bar;
    float valueDb;
    int fillHeight; // of the 380 rows at 700 by 500
};

// Every case puts one reading on one bar and -70 on the others, which leaves them empty on
// every scale.
TEST_F (MeterDrawingTest, FillHeightFollowsTheLogarithmicMappingOnEveryBar)
{
    using testsignals::infinity;
    using testsignals::notANumber;

    const FillCase cases[] = {
        { 0, -23.0f, 345 }, // fill from row 135 down
        { 0, -70.0f, 0 },
        { 0, -69.99f, 0 }, // above the minimum, but less than one pixel
        { 0, -69.98f, 1 },
        { 0, 5.0f, 380 }, // above the maximum: the whole box
        { 1, -20.0f, 350 },
        { 1, 0.0f, 380 },
        { 1, notANumber, 0 },
        { 2, -18.0f, 347 },
        { 2, -60.0f, 0 },
        { 2, -infinity, 0 },
        { 2, 5.0f, 380 },
        { 3, 0.0f, 364 }, // 0 is below the peak scale's +12
        { 3, -6.0f, 354 },
        { 3, 15.0f, 380 },
        { 3, infinity, 380 },
        { 3, -60.0f, 0 },
    };

    auto& e = openEditor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("bar " + juce::String ((int) c.bar) + " at " + juce::String (c.valueDb));
        float readings[] = { -70.0f, -70.0f, -70.0f, -70.0f };
        readings[c.bar] = c.valueDb;
        setReadings (readings[0], readings[1], readings[2], readings[3]);
        refresh();
        const auto image = snapshot();

        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (checkBarInside (image, e.getBars()[i], i, i == c.bar ? c.fillHeight : 0), "") << "bar " << i;
    }
}

TEST_F (MeterDrawingTest, BarsAreEmptyBeforeTheFirstRefresh)
{
    auto& e = openEditor();
    processor.integratedLufs.store (-10.0f); // not copied until the timer's first tick
    const auto image = snapshot();

    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (checkBarInside (image, e.getBars()[i], i, 0), "") << "bar " << i;
}

// The outline is one pixel on each side of the box; the scale's lowest line lies on the bottom
// edge and its highest on the top edge, half on the outline and half outside the box.
TEST_F (MeterDrawingTest, OutlineAndEndMarksSitOnTheBoxEdges)
{
    auto& e = openEditor();
    const auto image = snapshot();

    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE ((int) i);
        const auto& bar = e.getBars()[i];
        const auto left = bar.x, right = bar.x + bar.width - 1;
        const auto top = bar.y, bottom = bar.y + bar.height - 1;

        for (int row = top + 1; row < bottom; ++row)
        {
            if (markCoverage (bar, scales[i], row) > 0.0)
                continue;

            EXPECT_EQ (hex (argbAt (image, left, row)), hex (outline)) << "row " << row;
            EXPECT_EQ (hex (argbAt (image, right, row)), hex (outline)) << "row " << row;
            EXPECT_EQ (hex (argbAt (image, left - 1, row)), hex (black)) << "row " << row;
            EXPECT_EQ (hex (argbAt (image, right + 1, row)), hex (black)) << "row " << row;
        }

        for (int x = left; x <= right; ++x)
        {
            EXPECT_EQ (hex (argbAt (image, x, top - 2)), hex (black)) << "x " << x;
            EXPECT_TRUE (isWhiteOver (image.getPixelAt (x, top - 1), juce::Colour (black), 0.5)) << "x " << x;
            EXPECT_TRUE (isWhiteOver (image.getPixelAt (x, top), juce::Colour (outline), 0.5)) << "x " << x;
            EXPECT_TRUE (isWhiteOver (image.getPixelAt (x, bottom), juce::Colour (outline), 0.5)) << "x " << x;
            EXPECT_TRUE (isWhiteOver (image.getPixelAt (x, bottom + 1), juce::Colour (black), 0.5)) << "x " << x;
            EXPECT_EQ (hex (argbAt (image, x, bottom + 2)), hex (black)) << "x " << x;
        }
    }
}

// Line heights of the integrated bar at 700 by 500, worked out by hand from the mark mapping.
TEST_F (MeterDrawingTest, IntegratedMarkLinesCrossTheBarAtTheirHeights)
{
    const struct
    {
        float markDb;
        double lineY;
    } marks[] = { { -60.0f, 361.77 }, { -40.0f, 251.44 }, { -24.0f, 184.62 }, { -12.0f, 140.55 } };

    auto& e = openEditor();
    const auto& bar = e.getBars()[0];
    const auto image = snapshot();

    for (const auto& m : marks)
    {
        SCOPED_TRACE (m.markDb);
        EXPECT_NEAR (markLineY (bar, scales[0], m.markDb), m.lineY, 0.005);

        const auto firstRow = (int) std::floor (m.lineY - 0.5);

        for (int row = firstRow - 1; row <= firstRow + 2; ++row)
        {
            const auto coverage = rowCoverage (m.lineY, row);

            for (int x = bar.x - 1; x <= bar.x + bar.width; ++x)
            {
                const auto insideBar = x >= bar.x && x < bar.x + bar.width;
                const auto onOutline = x == bar.x || x == bar.x + bar.width - 1;
                const auto base = juce::Colour (! insideBar ? black : onOutline ? outline
                                                                                : darkgrey);
                const auto expectedCoverage = insideBar ? coverage : 0.0;

                EXPECT_TRUE (isWhiteOver (image.getPixelAt (x, row), base, expectedCoverage))
                    << "(" << x << ", " << row << ") is " << hex (argbAt (image, x, row));
            }
        }
    }
}

struct InkSpan
{
    int count = 0, left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
};

InkSpan inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    InkSpan span;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isInk (image.getPixelAt (x, y)))
            {
                ++span.count;
                span.left = std::min (span.left, x);
                span.right = std::max (span.right, x);
            }

    return span;
}

// The part of a number's box (x - 45, top, 40, 14) that is left of the bar and clear of the
// bar before it: the boxes of bars 1 to 3 reach 5 pixels into the previous bar.
juce::Rectangle<int> numberArea (const VelkorEditor& editor, size_t barIndex, int top, int bottom)
{
    const auto& bar = editor.getBars()[barIndex];
    auto left = bar.x - 45;

    if (barIndex > 0)
    {
        const auto& previous = editor.getBars()[barIndex - 1];
        left = std::max (left, previous.x + previous.width);
    }

    return juce::Rectangle<int>::leftTopRightBottom (left, top, bar.x - 5, bottom + 1);
}

// Each mark's number is white text right-justified in a 40 by 14 box that ends 5 pixels left of
// the bar, with its top 7 pixels above the line (truncated).
TEST_F (MeterDrawingTest, EveryMarkHasItsNumberRightJustifiedLeftOfTheBar)
{
    auto& e = openEditor();
    const auto image = snapshot();

    for (size_t i = 0; i < 4; ++i)
    {
        const auto& bar = e.getBars()[i];

        for (auto m : scales[i].marks)
        {
            SCOPED_TRACE ("bar " + juce::String ((int) i) + " mark " + juce::String (m));
            const auto top = (int) (markLineY (bar, scales[i], m) - 7.0f);
            const auto ink = inkIn (image, numberArea (e, i, top, top + 13));

            EXPECT_GT (ink.count, 5);
            EXPECT_GE (ink.right, bar.x - 5 - 3);
        }

        // Nothing is drawn in the 5-pixel gap between the numbers and the bar.
        EXPECT_EQ (inkIn (image, { bar.x - 4, bar.y - 10, 4, bar.height + 20 }).count, 0) << "bar " << i;
    }
}

// The peak scale reads 3, 6 and 12 with no plus sign: the ink is no wider than the digits,
// which a plus sign would widen by a whole glyph. Only rows that no neighbouring number's box
// reaches are looked at.
TEST_F (MeterDrawingTest, PeakScaleNumbersAboveZeroHaveNoPlusSign)
{
    auto& e = openEditor();
    const auto image = snapshot();
    const auto& bar = e.getBars()[3];

    const struct
    {
        float markDb;
        const char* text;
        int boxTop;
        int firstRow, lastRow; // of the number's box, that no other number's box covers
    } numbers[] = { { 12.0f, "12", 93, 93, 106 }, { 6.0f, "6", 112, 112, 121 }, { 3.0f, "3", 122, 126, 131 } };

    for (const auto& n : numbers)
    {
        SCOPED_TRACE (n.text);
        ASSERT_EQ ((int) (markLineY (bar, scales[3], n.markDb) - 7.0f), n.boxTop);

        const auto ink = inkIn (image, numberArea (e, 3, n.firstRow, n.lastRow));
        ASSERT_GT (ink.count, 5);

        const auto boxRight = bar.x - 5;
        const auto width = scaleTextWidth (n.text);
        const auto widthWithPlus = scaleTextWidth (juce::String ("+") + n.text);

        EXPECT_GE (ink.left, (int) std::floor (boxRight - width) - 1);
        EXPECT_GT (ink.left, (int) std::ceil (boxRight - widthWithPlus) + 1);
        EXPECT_GE (ink.right, boxRight - 3);
    }
}

TEST_F (MeterDrawingTest, NothingIsDrawnRightOfTheLastBar)
{
    auto& e = openEditor();
    setReadings (0.0f, 0.0f, 0.0f, 12.0f);
    refresh();
    const auto image = snapshot();
    const auto& last = e.getBars()[3];

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = last.x + last.width + 1; x < image.getWidth(); ++x)
            ASSERT_EQ (hex (argbAt (image, x, y)), hex (black)) << "(" << x << ", " << y << ")";
}

// Written next to the test binary so anyone can look at the editor as a user sees it.
TEST_F (MeterDrawingTest, SnapshotWithTypicalReadingsSavesAsPng)
{
    openEditor();
    setReadings (-23.0f, -20.0f, -18.0f, -6.0f);
    refresh();
    const auto image = snapshot();

    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("velkor-editor.png");
    file.deleteFile();

    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    const auto reloaded = juce::ImageFileFormat::loadFrom (file);
    ASSERT_EQ (reloaded.getBounds(), image.getBounds());
    EXPECT_EQ (argbAt (reloaded, 100, 300), argbAt (image, 100, 300));
}
} // namespace
