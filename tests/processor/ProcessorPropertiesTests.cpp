/*
 * Checks what a VelkorProcessor reports apart from its sound: the lines it logs, its readings
 * before preparation, its buses and programs, and the bus layouts it accepts. The two tests of the
 * construction lines install a LogCapture before the processor exists; the others take a processor
 * from makeProcessor, which swallows those lines, so that a later capture starts empty. The layout
 * tests run first on a table passed straight to isBusesLayoutSupported, then through
 * setBusesLayout, where a refusal must also leave the channel counts alone.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using velkor_test::LogCapture;
using velkor_test::makeProcessor;

namespace
{
// Compared as a whole list, so an extra, missing or reordered line fails as well as a changed one.
const juce::StringArray constructionLines { "Velkor: Constructor called", "Velkor: Version 1.0.0",
                                            "Velkor: Bus configuration - Stereo In/Out" };
} // namespace

TEST (ProcessorConstruction, WritesTheThreeLinesInOrderAndNothingElse)
{
    // Must exist before the processor, whose constructor writes the lines. makeProcessor would not
    // do here, since its own capture would take them.
    LogCapture log;
    auto processor = std::make_unique<VelkorProcessor>();
    EXPECT_EQ (log.lines, constructionLines);

    // Destroyed while the capture is still installed, so a line from the destructor would be added
    // to the three and show up.
    processor.reset();
    EXPECT_EQ (log.lines, constructionLines) << "destruction writes no line";
}

TEST (ProcessorConstruction, CreationFunctionMakesAVelkorProcessorWithTheSameLines)
{
    LogCapture log;
    // The function hands over a raw owning pointer. Declared after the log, the processor is
    // destroyed first.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    EXPECT_NE (dynamic_cast<VelkorProcessor*> (processor.get()), nullptr);
    EXPECT_EQ (log.lines, constructionLines);
}

TEST (ProcessorConstruction, StartsUnpreparedWithEveryReadingAtMinusSeventy)
{
    auto processor = makeProcessor();

    EXPECT_EQ (processor->getLoudnessMeter(), nullptr);
    EXPECT_FALSE (processor->holdPeakEnabled.load());

    // Pointers are listed because atomics cannot be copied into the list. Exact comparison is
    // right, as -70 has an exact float representation.
    for (const auto* reading : { &processor->integratedLufs, &processor->shortTermLufs, &processor->rmsDb,
                                 &processor->peakDb, &processor->heldPeakDb })
        EXPECT_EQ (reading->load(), -70.0f);

    EXPECT_EQ (processor->getPeakAttackCoeff(), 0.0f);
    EXPECT_EQ (processor->getPeakReleaseCoeff(), 0.0f);
    EXPECT_EQ (processor->getRmsWindowLength(), 0u);
    EXPECT_EQ (processor->getAnalysisBuffer().getNumChannels(), 0);
    EXPECT_EQ (processor->getAnalysisBuffer().getNumSamples(), 0);
}

TEST (ProcessorConstruction, DeclaresOneStereoInputAndOneStereoOutputBus)
{
    auto processor = makeProcessor();

    // ASSERT rather than EXPECT: getBus gives a null pointer for a bus that does not exist, and
    // the lines below dereference it.
    ASSERT_EQ (processor->getBusCount (true), 1);
    ASSERT_EQ (processor->getBusCount (false), 1);

    const auto* input = processor->getBus (true, 0);
    const auto* output = processor->getBus (false, 0);
    EXPECT_EQ (input->getName(), "Input");
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (input->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (output->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (input->isEnabledByDefault());
    EXPECT_TRUE (output->isEnabledByDefault());
    // These totals come from the current layout, not the default one, so they also show that both
    // buses start enabled.
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
}

TEST (ProcessorProperties, AnswerTheHostsQueriesWithFixedValues)
{
    auto processor = makeProcessor();

    EXPECT_EQ (processor->getName(), "Velkor");
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getLatencySamples(), 0);
    // The hold switch is a public atomic member and not a host parameter, which leaves this list
    // empty.
    EXPECT_TRUE (processor->getParameters().isEmpty());
    EXPECT_FALSE (processor->supportsDoublePrecisionProcessing());
}

TEST (ProcessorProperties, OffersOneUnnamedProgramWhateverTheIndex)
{
    auto processor = makeProcessor();

    EXPECT_EQ (processor->getNumPrograms(), 1);

    // With one program, 0 is the only index in range; -1 lies just below it, 1 just above, and 3
    // and 1000 further out. None may change the selection or store a name.
    for (const auto index : { -1, 0, 1, 3, 1000 })
    {
        processor->setCurrentProgram (index);
        processor->changeProgramName (index, "Renamed");
        EXPECT_EQ (processor->getCurrentProgram(), 0) << index;
        EXPECT_TRUE (processor->getProgramName (index).isEmpty()) << index;
    }

    // Asked once more because the renames through 1, 3 and 1000 came after index 0 was checked in
    // the loop.
    EXPECT_TRUE (processor->getProgramName (0).isEmpty());
}

TEST (ProcessorProperties, AnswerTheSameAfterPreparationAndRelease)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor->getName(), "Velkor");
    EXPECT_EQ (processor->getNumPrograms(), 1);
    processor->releaseResources();
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor->hasEditor());
}

//==============================================================================
namespace
{
// One channel, like mono, but a different set: JUCE's mono is the centre channel. It shows that
// the check compares channel types and not just their number, as the two discrete channels do
// against stereo.
juce::AudioChannelSet leftAlone()
{
    return juce::AudioChannelSet::channelSetWithChannels ({ juce::AudioChannelSet::left });
}

// One row of the table: the buses offered, the expected answer and the line that must follow
// "Velkor: Checking bus layout".
struct LayoutCase
{
    const char* description;
    juce::Array<juce::AudioChannelSet> inputs;
    juce::Array<juce::AudioChannelSet> outputs;
    bool accepted;
    const char* secondLine;
};

const char* const accepted = "Velkor: Bus layout accepted";
const char* const mismatch = "Velkor: Input/Output layout mismatch";
const char* const unsupported = "Velkor: Unsupported output layout";

// The rows also fix the order of the checks. Stereo in with the output disabled is both a mismatch
// and an unusable output, yet expects the unsupported line, so the output is judged before the two
// sides are compared. A missing bus gets the same answer as a disabled one, and buses after the
// first play no part: stereo plus 5.1 in with stereo plus mono out is accepted.
std::vector<LayoutCase> layoutCases()
{
    using Set = juce::AudioChannelSet;
    return {
        { "mono in, mono out", { Set::mono() }, { Set::mono() }, true, accepted },
        { "stereo in, stereo out", { Set::stereo() }, { Set::stereo() }, true, accepted },
        { "stereo in, mono out", { Set::stereo() }, { Set::mono() }, false, mismatch },
        { "mono in, stereo out", { Set::mono() }, { Set::stereo() }, false, mismatch },
        { "input disabled, mono out", { Set::disabled() }, { Set::mono() }, false, mismatch },
        { "input disabled, stereo out", { Set::disabled() }, { Set::stereo() }, false, mismatch },
        { "no input bus, stereo out", {}, { Set::stereo() }, false, mismatch },
        { "stereo in, output disabled", { Set::stereo() }, { Set::disabled() }, false, unsupported },
        { "stereo in, no output bus", { Set::stereo() }, {}, false, unsupported },
        { "no buses at all", {}, {}, false, unsupported },
        { "5.1 in, 5.1 out", { Set::create5point1() }, { Set::create5point1() }, false, unsupported },
        { "two discrete channels", { Set::discreteChannels (2) }, { Set::discreteChannels (2) }, false, unsupported },
        { "left channel alone", { leftAlone() }, { leftAlone() }, false, unsupported },
        { "only the first buses count", { Set::stereo(), Set::create5point1() }, { Set::stereo(), Set::mono() }, true, accepted },
        { "a mismatched second bus is ignored", { Set::mono(), Set::stereo() }, { Set::mono() }, true, accepted },
    };
}
} // namespace

TEST (ProcessorBusLayout, AnswersEveryLayoutWithExactlyTwoLines)
{
    auto processor = makeProcessor();

    for (const auto& layoutCase : layoutCases())
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = layoutCase.inputs;
        layout.outputBuses = layoutCase.outputs;

        // A new capture for each row; a shared one would still hold the lines of the rows before.
        LogCapture log;
        EXPECT_EQ (processor->isBusesLayoutSupported (layout), layoutCase.accepted)
            << layoutCase.description;
        // The round brackets keep the comma inside the list from splitting the macro's arguments.
        EXPECT_EQ (log.lines, juce::StringArray ({ "Velkor: Checking bus layout", layoutCase.secondLine }))
            << layoutCase.description;
    }
}

TEST (ProcessorBusLayout, HostLayoutChangesGoThroughTheCheck)
{
    auto processor = makeProcessor();

    // Mono differs from the stereo default, so the channel counts below show whether the change
    // took effect.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());

    juce::AudioProcessor::BusesLayout surround;
    surround.inputBuses.add (juce::AudioChannelSet::create5point1());
    surround.outputBuses.add (juce::AudioChannelSet::create5point1());

    LogCapture log;
    // Looks for the line anywhere in the log, so the test does not depend on how often the
    // framework consults the check.
    EXPECT_TRUE (processor->setBusesLayout (mono));
    EXPECT_TRUE (log.lines.contains ("Velkor: Bus layout accepted"));
    EXPECT_EQ (processor->getTotalNumInputChannels(), 1);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 1);

    // Refused after mono was applied, so the count must stay at 1, neither rising to 6 nor
    // returning to the default 2.
    EXPECT_FALSE (processor->setBusesLayout (surround));
    EXPECT_TRUE (log.lines.contains ("Velkor: Unsupported output layout"));
    EXPECT_EQ (processor->getTotalNumInputChannels(), 1) << "a refused layout changes nothing";
}
