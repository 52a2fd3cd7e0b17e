#include "HostedVelkor.h"
#include "LogLines.h"
#include "StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace Steinberg;

namespace
{
juce::String hexOf (const TUID cid)
{
    return juce::String::toHexString (cid, 16, 0).toUpperCase();
}

struct FactoryClass
{
    juce::String category, name, subCategories, vendor, version, classId;
};

// The module's own view of itself, through the exports every VST3 host calls first.
std::vector<FactoryClass> readFactory (juce::String& factoryVendor)
{
    const auto binary = HostedVelkor::bundle().getChildFile ("Contents/x86_64-linux/Velkor.so");
    auto* handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        ADD_FAILURE() << "dlopen: " << dlerror();
        return {};
    }

    using EntryFunction = bool (*) (void*);
    using ExitFunction = bool (*)();
    auto* moduleEntry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
    auto* moduleExit = reinterpret_cast<ExitFunction> (dlsym (handle, "ModuleExit"));
    auto* getFactory = reinterpret_cast<GetFactoryProc> (dlsym (handle, "GetPluginFactory"));

    std::vector<FactoryClass> classes;
    if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr)
    {
        ADD_FAILURE() << "the module lacks ModuleEntry, ModuleExit or GetPluginFactory";
        dlclose (handle);
        return classes;
    }

    EXPECT_TRUE (moduleEntry (handle));
    if (auto* factory = getFactory())
    {
        PFactoryInfo info;
        EXPECT_EQ (factory->getFactoryInfo (&info), kResultOk);
        factoryVendor = info.vendor;

        IPluginFactory2* factory2 = nullptr;
        if (factory->queryInterface (IPluginFactory2::iid, (void**) &factory2) == kResultOk && factory2 != nullptr)
        {
            for (int32 i = 0; i < factory2->countClasses(); ++i)
            {
                PClassInfo2 classInfo;
                EXPECT_EQ (factory2->getClassInfo2 (i, &classInfo), kResultOk);
                classes.push_back ({ classInfo.category, classInfo.name, classInfo.subCategories, classInfo.vendor,
                                     classInfo.version, hexOf (classInfo.cid) });
            }
            factory2->release();
        }
        else
        {
            ADD_FAILURE() << "the factory has no IPluginFactory2";
        }
        factory->release();
    }
    else
    {
        ADD_FAILURE() << "GetPluginFactory returned null";
    }
    EXPECT_TRUE (moduleExit());
    dlclose (handle);
    return classes;
}

juce::AudioProcessor::BusesLayout stereoLayout()
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return layout;
}
} // namespace

// The class identifiers are derived from the manufacturer and plug-in codes; hosts store them in
// their projects, so a changed code loses every saved instance.
TEST (HostedModule, FactoryRegistersTheProcessorAndControllerUnderStableIds)
{
    juce::String vendor;
    const auto classes = readFactory (vendor);
    EXPECT_EQ (vendor, "Velkor");

    const std::vector<FactoryClass> expected {
        { "Audio Module Class", "Velkor", "Fx", "Velkor", "1.0.0", "ABCDEF019182FAEB4D616E754E703774" },
        { "Component Controller Class", "Velkor", "Fx", "Velkor", "1.0.0", "ABCDEF011234ABCD4D616E754E703774" },
    };
    // JUCE 7 registers no compatibility class; later versions add one, which is not checked here.
    ASSERT_GE (classes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].category);
        EXPECT_EQ (classes[i].category, expected[i].category);
        EXPECT_EQ (classes[i].name, expected[i].name);
        EXPECT_EQ (classes[i].subCategories, expected[i].subCategories);
        EXPECT_EQ (classes[i].vendor, expected[i].vendor);
        EXPECT_EQ (classes[i].version, expected[i].version);
        EXPECT_EQ (classes[i].classId, expected[i].classId);
    }
#if JUCE_MAJOR_VERSION < 8
    EXPECT_EQ (classes.size(), expected.size());
#endif
}

TEST (HostedModule, ScannerDescribesAStereoEffect)
{
    const auto description = HostedVelkor::describe();
    EXPECT_EQ (description.name, "Velkor");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.manufacturerName, "Velkor");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (HostedModule, HostSeesStereoBusesNoMidiNoTailAndOnlyTheBypassParameter)
{
    HostedVelkor hosted;
    auto& component = hosted.component();

    const struct
    {
        Vst::BusDirection direction;
        const char* name;
    } audioBuses[] = { { Vst::kInput, "Input" }, { Vst::kOutput, "Output" } };
    for (const auto& bus : audioBuses)
    {
        SCOPED_TRACE (bus.name);
        ASSERT_EQ (component.getBusCount (Vst::kAudio, bus.direction), 1);
        Vst::BusInfo info {};
        ASSERT_EQ (component.getBusInfo (Vst::kAudio, bus.direction, 0, info), kResultOk);
        EXPECT_EQ (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.name)), bus.name);
        EXPECT_EQ (info.channelCount, 2);
        EXPECT_EQ (info.busType, Vst::kMain);
        EXPECT_NE (info.flags & Vst::BusInfo::kDefaultActive, 0u);
        EXPECT_EQ (component.getBusCount (Vst::kEvent, bus.direction), 0);
    }

    EXPECT_FALSE (hosted.plugin().acceptsMidi());
    EXPECT_FALSE (hosted.plugin().producesMidi());
    EXPECT_EQ (hosted.audioProcessor().getTailSamples(), Vst::kNoTail);
    EXPECT_EQ (hosted.audioProcessor().getLatencySamples(), 0u);

    const auto& parameters = hosted.plugin().getParameters();
    ASSERT_EQ (parameters.size(), 1);
    EXPECT_EQ (parameters[0], hosted.plugin().getBypassParameter());
    EXPECT_EQ (hosted.plugin().getBusesLayout(), stereoLayout());
}

TEST (HostedModule, EachInstanceLogsItsConstructionOnStandardError)
{
    const auto description = HostedVelkor::describe();
    StandardErrorCapture capture;
    {
        HostedVelkor hosted (description);
    }
    const auto lines = capture.finish ("Velkor: ");
    const auto log = LogLines::parse (lines);

    EXPECT_EQ (log.constructions, 1) << lines.joinIntoString ("\n");
    EXPECT_TRUE (log.malformed.isEmpty()) << log.malformed.joinIntoString ("\n");
}

namespace
{
struct ArrangementCase
{
    const char* name;
    Vst::SpeakerArrangement input, output;
    bool accepted;
    const char* firstOutcome;
};

class HostedBusArrangement : public testing::TestWithParam<ArrangementCase>
{
};
} // namespace

// A DAW proposes arrangements on an inactive processor and keeps whichever the plug-in accepts.
TEST_P (HostedBusArrangement, IsAcceptedOrRefusedWithTwoLogLinesPerCheck)
{
    const auto& param = GetParam();
    HostedVelkor hosted;
    auto input = param.input;
    auto output = param.output;

    StandardErrorCapture capture;
    const auto result = hosted.audioProcessor().setBusArrangements (&input, 1, &output, 1);
    const auto log = LogLines::parse (capture.finish ("Velkor: "));

    EXPECT_EQ (result, param.accepted ? kResultTrue : kResultFalse);
    ASSERT_FALSE (log.layoutOutcomes.isEmpty());
    EXPECT_EQ (log.layoutOutcomes[0], param.firstOutcome);
    EXPECT_EQ (log.constructions, 0);
    EXPECT_TRUE (log.malformed.isEmpty()) << log.malformed.joinIntoString ("\n");

    if (param.accepted)
    {
        Vst::SpeakerArrangement inUse = 0;
        EXPECT_EQ (hosted.audioProcessor().getBusArrangement (Vst::kInput, 0, inUse), kResultTrue);
        EXPECT_EQ (inUse, param.input);
        EXPECT_EQ (hosted.audioProcessor().getBusArrangement (Vst::kOutput, 0, inUse), kResultTrue);
        EXPECT_EQ (inUse, param.output);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Layouts,
    HostedBusArrangement,
    testing::Values (
        ArrangementCase { "MonoToMono", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono, true, "Velkor: Bus layout accepted" },
        ArrangementCase { "StereoToStereo", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo, true, "Velkor: Bus layout accepted" },
        ArrangementCase { "MonoToStereo", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo, false, "Velkor: Input/Output layout mismatch" },
        ArrangementCase { "StereoToMono", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kMono, false, "Velkor: Input/Output layout mismatch" },
        ArrangementCase { "FivePointOne", Vst::SpeakerArr::k51, Vst::SpeakerArr::k51, false, "Velkor: Unsupported output layout" }),
    [] (const testing::TestParamInfo<ArrangementCase>& testCase) { return std::string (testCase.param.name); });
