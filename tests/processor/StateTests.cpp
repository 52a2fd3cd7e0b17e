/*
 * Checks how a VelkorProcessor saves its hold flag and two peak levels as a block of bytes, and
 * how it reads such a block back. Some tests save from one processor and restore into a fresh one;
 * others build the block by hand, to feed in attributes, tags and damaged bytes of their own
 * choosing. Where a restore could pass by doing nothing, the processor is first given values that
 * differ from the expected ones. Levels are compared by their bits where the sign of zero or the
 * last digit matters.
 */
#include "ProcessorTestSupport.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace testsignals;
using namespace velkor_test;

namespace
{
// 108 bytes of text, the 0x6C in the length field of the exact block below. Attribute order and
// the space after the declaration count too.
const char* const initialXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                               "<VelkorState holdPeakEnabled=\"0\" peakLevel=\"-70.0\" heldPeak=\"-70.0\"/>";

std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

// The framework's XML block around the given text: magic, length, text, a zero byte.
juce::MemoryBlock blockWithText (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    {
        // The stream trims the block to what was written when it goes.
        juce::MemoryOutputStream out (block, false);
        // writeInt puts the low byte first, so this number becomes 56 43 32 21, as the first test
        // spells out.
        out.writeInt (0x21324356);
        // Counts the text alone, without the eight header bytes or the closing zero.
        out.writeInt (static_cast<int> (xmlText.getNumBytesAsUTF8()));
        out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
        out.writeByte (0);
    }
    return block;
}

// The attributes are pasted in unescaped, so a test controls the exact text between the tag name
// and the closing bracket.
juce::MemoryBlock stateWithAttributes (const juce::String& attributes, const juce::String& tag = "VelkorState")
{
    return blockWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + tag + " " + attributes + "/>");
}

// Skips the 8 header bytes and leaves out the closing zero, 9 bytes in all: a block of 117 gives
// 108 bytes of text. The block must hold at least those 9.
juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                   static_cast<int> (block.getSize()) - 9);
}

juce::MemoryBlock savedState (VelkorProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (VelkorProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// A state that differs from every default, so that a restore that changes nothing shows.
void setNonDefaultState (VelkorProcessor& processor)
{
    processor.holdPeakEnabled = true;
    processor.peakDb = -5.0f;
    processor.heldPeakDb = -6.0f;
}
} // namespace

TEST (ProcessorState, InitialStateIsTheExact117ByteBlock)
{
    auto processor = makeProcessor();

    // The magic number and the length, both low byte first. With 108 bytes of text and the closing
    // zero, that makes 8 + 108 + 1 = 117.
    std::vector<uint8_t> expected { 0x56, 0x43, 0x32, 0x21, 0x6C, 0x00, 0x00, 0x00 };
    for (const auto* c = initialXml; *c != 0; ++c)
        expected.push_back (static_cast<uint8_t> (*c));
    expected.push_back (0);
    // Checks the expectation itself, so a slip in the text above stops the test before the
    // processor is judged.
    ASSERT_EQ (expected.size(), 117u);

    // Whatever the block held before is replaced, not appended to.
    juce::MemoryBlock block (300, true);
    processor->getStateInformation (block);
    EXPECT_EQ (bytesOf (block), expected);

    // Installed after the save, so the empty log at the end speaks for the restore alone.
    LogCapture log;
    setNonDefaultState (*processor);
    restore (*processor, block);
    EXPECT_FALSE (processor->holdPeakEnabled.load());
    EXPECT_EQ (processor->peakDb.load(), -70.0f);
    EXPECT_EQ (processor->heldPeakDb.load(), -70.0f);
    EXPECT_TRUE (log.lines.isEmpty());
}

TEST (ProcessorState, HoldOnChangesOnlyTheFlagDigit)
{
    auto processor = makeProcessor();
    processor->holdPeakEnabled = true;
    const auto block = savedState (*processor);

    EXPECT_EQ (block.getSize(), 117u);
    // Replacing one digit in the initial text states that everything else, levels included, stays
    // as it was.
    EXPECT_EQ (xmlTextOf (block), juce::String (initialXml).replace ("holdPeakEnabled=\"0\"", "holdPeakEnabled=\"1\""));

    auto restored = makeProcessor();
    restore (*restored, block);
    EXPECT_TRUE (restored->holdPeakEnabled.load());
}

TEST (ProcessorState, PeakValuesComeBackAsTheIdenticalFloat)
{
    auto processor = makeProcessor();
    processor->peakDb = -12.345678f;
    processor->heldPeakDb = -3.5f;
    const auto block = savedState (*processor);

    // The digits beyond the eighth belong to the value the float really holds, the nearest one to
    // -12.345678, written out as a double. Nine significant digits are enough to get any float
    // back; the 16 here leave a margin.
    EXPECT_TRUE (xmlTextOf (block).contains ("peakLevel=\"-12.34567832946777\" heldPeak=\"-3.5\"/>"))
        << xmlTextOf (block);

    auto restored = makeProcessor();
    restore (*restored, block);
    EXPECT_EQ (floatBits (restored->peakDb.load()), floatBits (-12.345678f));
    EXPECT_EQ (restored->heldPeakDb.load(), -3.5f);
}

TEST (ProcessorState, RoundTripsValuesOfEveryMagnitude)
{
    for (const auto value : { 0.0f, 1.0f, -100.0f, 6.02f, -1.0e-7f, 3.0e7f, -123456.789f, 1.0e-30f })
    {
        auto processor = makeProcessor();
        processor->peakDb = value;
        // For 0.0f this stores -0.0f, so the first round also requires the sign of zero to survive
        // the text. Only the bit comparison below can see that.
        processor->heldPeakDb = -value;

        auto restored = makeProcessor();
        restore (*restored, savedState (*processor));
        EXPECT_EQ (floatBits (restored->peakDb.load()), floatBits (value)) << value;
        EXPECT_EQ (floatBits (restored->heldPeakDb.load()), floatBits (-value)) << value;
    }
}

TEST (ProcessorState, SavedWhileHoldingBothPeaksAreTheMaximum)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 64);
    processor->holdPeakEnabled = true;
    // 0.5 is about -6.02 dB and the following 0.25 about -12.04 dB. With hold on, the quieter
    // block must not lower either peak.
    process (*processor, constantBlock (2, 64, 0.5f));
    process (*processor, constantBlock (2, 64, 0.25f));

    auto restored = makeProcessor();
    restore (*restored, savedState (*processor));
    // Exact equality works because the expected value is computed in float and the saved text
    // brings back the identical float.
    EXPECT_EQ (restored->peakDb.load(), 20.0f * std::log10 (0.5f));
    EXPECT_EQ (restored->heldPeakDb.load(), restored->peakDb.load());

    // The restored held peak is what the next blocks are compared with.
    restored->prepareToPlay (48000.0, 64);
    // Restored again after preparation, so the block below meets the saved peak whatever
    // preparation does to the readings. The hold flag comes back with it, and without hold the
    // 0.25 block would show its own level.
    restore (*restored, savedState (*processor));
    process (*restored, constantBlock (2, 64, 0.25f));
    EXPECT_EQ (restored->peakDb.load(), 20.0f * std::log10 (0.5f));
}

TEST (ProcessorState, RestoreReadsEachAttributeOrItsDefault)
{
    struct Case
    {
        const char* attributes;
        bool hold;
        float peak, held;
    };

    // A missing attribute gives its default and does not keep the old value: the first row expects
    // -70, although the processor held -5 and -6. A number is read up to the first character that
    // does not fit, so "-12.5dB" gives -12.5 and "-1e1x" gives -10. 1e39 is finite as a double but
    // beyond the float range of about 3.4e38, so it counts as infinite once narrowed.
    const Case cases[] = {
        { "", false, -70.0f, -70.0f },
        { "holdPeakEnabled=\"1\"", true, -70.0f, -70.0f },
        { "peakLevel=\"-3.5\"", false, -3.5f, -70.0f },
        { "heldPeak=\"-2.25\" holdPeakEnabled=\"1\"", true, -70.0f, -2.25f },
        // Attribute names must match exactly, case included.
        { "HoldPeakEnabled=\"1\" PeakLevel=\"-3.5\" HELDPEAK=\"-1.0\"", false, -70.0f, -70.0f },
        // A text in which no number begins reads as 0, not as the default.
        { "peakLevel=\"loud\" heldPeak=\"\"", false, 0.0f, 0.0f },
        { "peakLevel=\"   -12.5\" heldPeak=\" 4\"", false, -12.5f, 4.0f },
        { "peakLevel=\"-12.5dB\" heldPeak=\"-1e1x\"", false, -12.5f, -10.0f },
        // A level that reads as infinity or not-a-number falls back to the default.
        { "peakLevel=\"inf\" heldPeak=\"NaN\"", false, -70.0f, -70.0f },
        { "peakLevel=\"-INF\" heldPeak=\"-nan\"", false, -70.0f, -70.0f },
        { "peakLevel=\"1e39\" heldPeak=\"-1e300\"", false, -70.0f, -70.0f },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        setNonDefaultState (*processor);
        restore (*processor, stateWithAttributes (c.attributes));

        EXPECT_EQ (processor->holdPeakEnabled.load(), c.hold) << c.attributes;
        EXPECT_EQ (floatBits (processor->peakDb.load()), floatBits (c.peak)) << c.attributes;
        EXPECT_EQ (floatBits (processor->heldPeakDb.load()), floatBits (c.held)) << c.attributes;
    }
}

TEST (ProcessorState, FlagIsSetByItsFirstCharacterAfterSpaces)
{
    // What follows the first character is not read: "10" sets the flag through its 1. These start
    // from the default, false, so a restore that does nothing fails.
    for (const auto* text : { "1", "t", "T", "y", "Y", "  1", " true", "yes", "10", "\tY" })
    {
        auto processor = makeProcessor();
        restore (*processor, stateWithAttributes ("holdPeakEnabled=\"" + juce::String (text) + "\""));
        EXPECT_TRUE (processor->holdPeakEnabled.load()) << '"' << text << '"';
    }

    // Not a test for non-zero or for words that mean yes: "2", "-1" and "on" all clear the flag,
    // and " 0 1" is decided by its 0.
    for (const auto* text : { "0", "", " ", "f", "false", "n", "no", "2", "-1", "on", " 0 1" })
    {
        auto processor = makeProcessor();
        // Set beforehand, since the default is already false and would hide a restore that was
        // skipped.
        processor->holdPeakEnabled = true;
        restore (*processor, stateWithAttributes ("holdPeakEnabled=\"" + juce::String (text) + "\""));
        EXPECT_FALSE (processor->holdPeakEnabled.load()) << '"' << text << '"';
    }
}

TEST (ProcessorState, TagIsMatchedIgnoringCase)
{
    // Unlike the tag, attribute names are case-sensitive, as the table of attributes above shows.
    for (const auto* tag : { "VELKORSTATE", "velkorstate" })
    {
        auto processor = makeProcessor();
        restore (*processor, stateWithAttributes ("holdPeakEnabled=\"1\" peakLevel=\"-3.0\"", tag));
        EXPECT_TRUE (processor->holdPeakEnabled.load()) << tag;
        EXPECT_EQ (processor->peakDb.load(), -3.0f) << tag;
        EXPECT_EQ (processor->heldPeakDb.load(), -70.0f) << tag;
    }
}

TEST (ProcessorState, ForeignOrBrokenBytesChangeNothing)
{
    // Each value differs from what setNonDefaultState stores, so even a partly applied restore
    // shows. The broken blocks below are mostly cut or altered from this one.
    const auto valid = stateWithAttributes ("holdPeakEnabled=\"0\" peakLevel=\"-1.0\" heldPeak=\"-1.0\"");

    juce::MemoryBlock wrongMagic (valid);
    static_cast<uint8_t*> (wrongMagic.getData())[0] = 0x57;

    juce::MemoryBlock zeroLength (valid);
    // Byte 4 is the low byte of the length. The text is 106 bytes long, so the other three length
    // bytes are already zero and the field becomes 0.
    static_cast<uint8_t*> (zeroLength.getData())[4] = 0;

    struct Case
    {
        const char* description;
        juce::MemoryBlock bytes;
    };

    // The header takes 8 bytes, hence the cuts at 7 and 8. The block cut at 30 still announces 106
    // bytes of text but carries 22. The plain text is well-formed XML with the right tag and is
    // refused for lack of a header.
    const Case cases[] = {
        { "another tag", stateWithAttributes ("holdPeakEnabled=\"0\" peakLevel=\"-1.0\"", "OtherState") },
        { "empty", {} },
        { "shorter than the header", juce::MemoryBlock (valid.getData(), 7) },
        { "only the header", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic number", wrongMagic },
        { "length field of zero", zeroLength },
        { "text that is not XML", blockWithText ("VelkorState holdPeakEnabled=0") },
        { "truncated XML", juce::MemoryBlock (valid.getData(), 30) },
        { "plain text", juce::MemoryBlock ("<VelkorState peakLevel=\"-1.0\"/>", 31) },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        setNonDefaultState (*processor);

        // Installed after construction: a refused block must be ignored without a log line.
        LogCapture log;
        restore (*processor, c.bytes);

        EXPECT_TRUE (processor->holdPeakEnabled.load()) << c.description;
        EXPECT_EQ (processor->peakDb.load(), -5.0f) << c.description;
        EXPECT_EQ (processor->heldPeakDb.load(), -6.0f) << c.description;
        EXPECT_TRUE (log.lines.isEmpty()) << c.description;
    }

    auto processor = makeProcessor();
    setNonDefaultState (*processor);
    processor->setStateInformation (nullptr, 0);
    EXPECT_EQ (processor->peakDb.load(), -5.0f) << "no bytes at all";
}

TEST (ProcessorState, ResetEndsTheRestoredPeaksButKeepsTheFlag)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 64);
    // Restored after preparation, so the levels that reset has to clear are the restored ones.
    restore (*processor, stateWithAttributes ("holdPeakEnabled=\"1\" peakLevel=\"-3.0\" heldPeak=\"-2.0\""));

    processor->reset();
    EXPECT_TRUE (processor->holdPeakEnabled.load());
    EXPECT_EQ (processor->peakDb.load(), -70.0f);
    EXPECT_EQ (processor->heldPeakDb.load(), -70.0f);
}
