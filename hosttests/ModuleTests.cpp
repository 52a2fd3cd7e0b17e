/*
 * Checks what a host learns about the built module: its factory classes, module info, buses,
 * parameters, log lines and answers to bus arrangements. Some tests open the binary directly
 * through OpenedModule, and others load an instance through HostedVelkor. Log tests start a
 * StandardErrorCapture just before the action of interest and finish it before looking at the
 * lines. The expected classes and the module info test depend on the JUCE version the tests are
 * built with.
 */
#include "ComponentStateStream.h"
#include "HostedVelkor.h"
#include "LogLines.h"
#include "StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <tuple>

using namespace Steinberg;

namespace
{
// Which classes the framework's VST3 wrapper registers by itself depends on its version: JUCE
// 7.0.6 to 8.0.8 add a compatibility class for every plug-in, 8.0.9 and later only when
// JUCE_VST3_COMPATIBLE_CLASSES is defined (this project leaves it undefined), and 7.0.5 has
// none. moduleinfo.json arrived with the compatibility class, in 7.0.6.
#define VELKOR_FRAMEWORK_ADDS_COMPATIBILITY_CLASS (JUCE_VERSION >= 0x070006 && JUCE_VERSION < 0x080009)
#define VELKOR_FRAMEWORK_WRITES_MODULE_INFO (JUCE_VERSION >= 0x070006)

// Sixteen bytes become 32 digits; group size 0 leaves out spaces, and upper case matches the
// expected identifiers.
juce::String hexOf (const TUID cid)
{
    return juce::String::toHexString (cid, 16, 0).toUpperCase();
}

// One common form for classes read from the factory, from moduleinfo.json and from the expected
// list, so that they can be compared directly.
struct FactoryClass
{
    juce::String category, name, subCategories, vendor, version, classId;

    // Every field takes part. Comparing two vectors of these therefore also checks the number and
    // order of the classes.
    bool operator== (const FactoryClass& other) const
    {
        return std::tie (category, name, subCategories, vendor, version, classId)
            == std::tie (other.category, other.name, other.subCategories, other.vendor, other.version, other.classId);
    }
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the classes when a
// comparison fails.
void PrintTo (const FactoryClass& c, std::ostream* out)
{
    *out << "{ " << c.category << ", " << c.name << ", \"" << c.subCategories << "\", " << c.vendor << ", "
         << c.version << ", " << c.classId << " }";
}

// The module's own view of itself, through the exports every VST3 host calls first: the binary
// loaded by its path, entered, and its factory, for as long as this object lives.
class OpenedModule
{
public:
    // A failure here is recorded but does not throw, so the object can exist with a null factory.
    // Users of getFactory must check for that, as readClasses does.
    OpenedModule()
    {
        const auto binary = HostedVelkor::bundle().getChildFile ("Contents/x86_64-linux/Velkor.so");
        // RTLD_NOW resolves the symbols while loading, so an unresolved one fails here and not in
        // the middle of a test. RTLD_LOCAL keeps the module's symbols from serving libraries
        // loaded later.
        handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            ADD_FAILURE() << "dlopen: " << dlerror();
            return;
        }

        using EntryFunction = bool (*) (void*);
        auto* moduleEntry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
        moduleExit = reinterpret_cast<ExitFunction> (dlsym (handle, "ModuleExit"));
        auto* getFactory = reinterpret_cast<GetFactoryProc> (dlsym (handle, "GetPluginFactory"));
        if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr)
        {
            ADD_FAILURE() << "the module lacks ModuleEntry, ModuleExit or GetPluginFactory";
            // ModuleEntry has not been called yet, so the destructor must not call ModuleExit. The
            // handle is kept, and the library is still closed.
            moduleExit = nullptr;
            return;
        }

        // The module has to be entered before its factory is requested.
        EXPECT_TRUE (moduleEntry (handle));
        factory = getFactory();
        if (factory == nullptr)
            ADD_FAILURE() << "GetPluginFactory returned null";
    }

    // Undoes the constructor in reverse. The factory's code lives in the library, so it is
    // released before ModuleExit, and dlclose comes last. Each step is skipped if its counterpart
    // was not reached.
    ~OpenedModule()
    {
        if (factory != nullptr)
            factory->release();
        if (moduleExit != nullptr)
        {
            EXPECT_TRUE (moduleExit());
        }
        if (handle != nullptr)
            dlclose (handle);
    }

    IPluginFactory* getFactory() const { return factory; }

    // Every class the factory lists, in its order; the vendor of the factory itself goes to
    // factoryVendor.
    std::vector<FactoryClass> readClasses (juce::String& factoryVendor) const
    {
        std::vector<FactoryClass> classes;
        // The constructor has already recorded the failure; the list stays empty and factoryVendor
        // is left as it was.
        if (factory == nullptr)
            return classes;

        PFactoryInfo info;
        EXPECT_EQ (factory->getFactoryInfo (&info), kResultOk);
        factoryVendor = info.vendor;

        // The basic class info lacks subcategories, vendor and version, which is why the extended
        // factory interface is needed. The query adds a reference that is given back after the
        // loop.
        IPluginFactory2* factory2 = nullptr;
        if (factory->queryInterface (IPluginFactory2::iid, (void**) &factory2) != kResultOk || factory2 == nullptr)
        {
            ADD_FAILURE() << "the factory has no IPluginFactory2";
            return classes;
        }

        for (int32 i = 0; i < factory2->countClasses(); ++i)
        {
            PClassInfo2 classInfo;
            EXPECT_EQ (factory2->getClassInfo2 (i, &classInfo), kResultOk);
            classes.push_back ({ classInfo.category, classInfo.name, classInfo.subCategories, classInfo.vendor,
                                 classInfo.version, hexOf (classInfo.cid) });
        }
        factory2->release();
        return classes;
    }

private:
    using ExitFunction = bool (*)();

    void* handle = nullptr;
    ExitFunction moduleExit = nullptr;
    IPluginFactory* factory = nullptr;

    // A copy would release the factory and close the library a second time.
    JUCE_DECLARE_NON_COPYABLE (OpenedModule)
};

// What the factory must list. The class identifiers are derived from the manufacturer and
// plug-in codes; hosts store them in their projects, so a changed code loses every saved
// instance.
std::vector<FactoryClass> expectedClasses()
{
    // The order counts, because the vectors are compared element by element. With JUCE 7.0.6 to
    // 8.0.8 the list has three entries, otherwise two.
    std::vector<FactoryClass> expected {
        { "Audio Module Class", "Velkor", "Fx", "Velkor", "1.0.0", "ABCDEF019182FAEB4D616E754E703774" },
        { "Component Controller Class", "Velkor", "Fx", "Velkor", "1.0.0", "ABCDEF011234ABCD4D616E754E703774" },
    };
#if VELKOR_FRAMEWORK_ADDS_COMPATIBILITY_CLASS
    expected.push_back ({ "Plugin Compatibility Class", "Velkor", "", "Velkor", "1.0.0", "ABCDEF01C0DEF00D4D616E754E703774" });
#endif
    return expected;
}

juce::AudioProcessor::BusesLayout stereoLayout()
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return layout;
}
} // namespace

TEST (HostedModule, FactoryRegistersTheClassesOfItsFrameworkVersionUnderStableIds)
{
    OpenedModule module;
    juce::String vendor;
    const auto classes = module.readClasses (vendor);

    EXPECT_EQ (vendor, "Velkor");
    EXPECT_EQ (classes, expectedClasses());
}

#if VELKOR_FRAMEWORK_ADDS_COMPATIBILITY_CLASS
// A host asks the compatibility class which earlier plug-ins this one replaces, when it scans
// the module or opens a project. The wrapper answers from a processor made for the question and
// deleted again, without preparing it; each question makes its own.
TEST (HostedModule, CompatibilityQueryMakesOneShortLivedInstanceThatLogsItsConstruction)
{
    OpenedModule module;
    auto* factory = module.getFactory();
    ASSERT_NE (factory, nullptr);

    TUID compatibilityClass {};
    auto found = false;
    // The class is looked up by category, so the test does not depend on its place in the
    // factory's list.
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo (i, &info) == kResultOk && juce::String (info.category) == kPluginCompatibilityClass)
        {
            // A TUID is a plain array and cannot be assigned.
            std::memcpy (compatibilityClass, info.cid, sizeof (TUID));
            found = true;
        }
    }
    // Stops here if nothing matched, since the identifier would still be all zeros and
    // createInstance would be asked for no real class.
    ASSERT_TRUE (found);

    const juce::StringArray construction { "Velkor: Constructor called", "Velkor: Version 1.0.0",
                                           "Velkor: Bus configuration - Stereo In/Out" };

    // The second round expects the same three lines again, which would be missing if the first
    // processor were kept and reused.
    for (int query = 0; query < 2; ++query)
    {
        SCOPED_TRACE (query);
        IPluginCompatibility* compatibility = nullptr;
        ASSERT_EQ (factory->createInstance (compatibilityClass, INLINE_UID_OF (IPluginCompatibility),
                                            (void**) &compatibility),
                   kResultOk);
        ASSERT_NE (compatibility, nullptr);

        ComponentStateStream json;
        // The capture begins after createInstance and ends before release, so the lines are those
        // written during the query itself.
        StandardErrorCapture capture;
        const auto result = compatibility->getCompatibilityJSON (&json);
        const auto lines = capture.finish ("Velkor: ");
        compatibility->release();

        EXPECT_EQ (result, kResultOk);
        // The whole list is compared, so an extra matching line, such as one from a bus layout
        // check, fails the test as well.
        EXPECT_EQ (lines, construction) << lines.joinIntoString ("\n");
        // Velkor replaces no earlier plug-in.
        EXPECT_EQ (json.getData().toString().trim(), "[]");
    }
}
#endif

// The scanner names the plug-in; the buses come from an instance, as a host takes them: a
// scanner that reads moduleinfo.json describes the module without loading it.
TEST (HostedModule, ScannerDescribesAnEffectWhoseInstanceHasStereoBuses)
{
    const auto description = HostedVelkor::describe();
    EXPECT_EQ (description.name, "Velkor");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.manufacturerName, "Velkor");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_FALSE (description.isInstrument);

    // Passing the description on avoids a second scan, which the default constructor would make.
    HostedVelkor hosted (description);
    EXPECT_EQ (hosted.plugin().getTotalNumInputChannels(), 2);
    EXPECT_EQ (hosted.plugin().getTotalNumOutputChannels(), 2);
    EXPECT_EQ (hosted.plugin().getBusesLayout(), stereoLayout());
}

TEST (HostedModule, BundleCarriesAModuleInfoOnlyWhereTheFrameworkWritesOne)
{
    const auto moduleInfo = HostedVelkor::bundle().getChildFile ("Contents/Resources/moduleinfo.json");
#if VELKOR_FRAMEWORK_WRITES_MODULE_INFO
    // What a scanner reads in place of the factory must name the same classes.
    ASSERT_TRUE (moduleInfo.existsAsFile()) << moduleInfo.getFullPathName();
    const auto parsed = juce::JSON::parse (moduleInfo);
    const auto* listed = parsed["Classes"].getArray();
    // A file that does not parse, or has no Classes array, gives a null pointer here; the test
    // then stops and shows the file's text.
    ASSERT_NE (listed, nullptr) << moduleInfo.loadFileAsString();

    std::vector<FactoryClass> classes;
    for (const auto& c : *listed)
    {
        // The file lists subcategories as an array, while the factory gives one string with bars
        // between them. Joining ["Fx", "Tools"] gives "Fx|Tools", and a missing or empty array
        // gives the empty string.
        juce::StringArray subCategories;
        if (const auto* names = c["Sub Categories"].getArray())
            for (const auto& name : *names)
                subCategories.add (name.toString());
        classes.push_back ({ c["Category"].toString(), c["Name"].toString(), subCategories.joinIntoString ("|"),
                             c["Vendor"].toString(), c["Version"].toString(), c["CID"].toString().toUpperCase() });
    }

    OpenedModule module;
    juce::String vendor;
    // The order must agree too. The vendor argument is only needed to make the call.
    EXPECT_EQ (classes, module.readClasses (vendor));
    EXPECT_EQ (parsed["Name"].toString(), "Velkor");
    EXPECT_EQ (parsed["Version"].toString(), "1.0.0");
#else
    // Without one, the scanner loads the module to describe it.
    EXPECT_FALSE (moduleInfo.exists());
    const auto description = HostedVelkor::describe();
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
#endif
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
        // Must hold before bus 0 is queried; with no bus there would be no info to check.
        ASSERT_EQ (component.getBusCount (Vst::kAudio, bus.direction), 1);
        Vst::BusInfo info {};
        ASSERT_EQ (component.getBusInfo (Vst::kAudio, bus.direction, 0, info), kResultOk);
        // VST3 names are UTF-16, so the characters are wrapped in JUCE's UTF-16 pointer and
        // converted before being compared with the plain literal.
        EXPECT_EQ (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.name)), bus.name);
        EXPECT_EQ (info.channelCount, 2);
        EXPECT_EQ (info.busType, Vst::kMain);
        // flags is a set of bits, so only this one is tested and others may be set.
        EXPECT_NE (info.flags & Vst::BusInfo::kDefaultActive, 0u);
        EXPECT_EQ (component.getBusCount (Vst::kEvent, bus.direction), 0);
    }

    EXPECT_FALSE (hosted.plugin().acceptsMidi());
    EXPECT_FALSE (hosted.plugin().producesMidi());
    EXPECT_EQ (hosted.audioProcessor().getTailSamples(), Vst::kNoTail);
    EXPECT_EQ (hosted.audioProcessor().getLatencySamples(), 0u);

    const auto& parameters = hosted.plugin().getParameters();
    // An empty list ends the test before the first element is used.
    ASSERT_EQ (parameters.size(), 1);
    // Compares pointers: the single parameter must be the very object that the host treats as
    // bypass.
    EXPECT_EQ (parameters[0], hosted.plugin().getBypassParameter());
    EXPECT_EQ (hosted.plugin().getBusesLayout(), stereoLayout());
}

TEST (HostedModule, EachInstanceLogsItsConstructionOnStandardError)
{
    // Scanned before the capture starts, so that lines written while scanning are not counted as
    // this instance's construction.
    const auto description = HostedVelkor::describe();
    StandardErrorCapture capture;
    {
        // The inner scope destroys the instance before the capture ends. A log line written on
        // destruction would therefore be captured too and show up as malformed.
        HostedVelkor hosted (description);
    }
    const auto lines = capture.finish ("Velkor: ");
    const auto log = LogLines::parse (lines);

    EXPECT_EQ (log.constructions, 1) << lines.joinIntoString ("\n");
    EXPECT_TRUE (log.malformed.isEmpty()) << log.malformed.joinIntoString ("\n");
}

namespace
{
// One proposal and its expected answer. firstOutcome is the second log line of the first layout
// check that the proposal causes.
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
    // Built before the capture, so its own construction lines stay out and the count of
    // constructions below must be zero.
    HostedVelkor hosted;
    // setBusArrangements takes pointers to non-const values, and the parameter is const, hence the
    // local copies.
    auto input = param.input;
    auto output = param.output;

    StandardErrorCapture capture;
    const auto result = hosted.audioProcessor().setBusArrangements (&input, 1, &output, 1);
    const auto log = LogLines::parse (capture.finish ("Velkor: "));

    EXPECT_EQ (result, param.accepted ? kResultTrue : kResultFalse);
    // Needed before element 0 is read. Only the first outcome is fixed, which leaves room for
    // further checks within the same call.
    ASSERT_FALSE (log.layoutOutcomes.isEmpty());
    EXPECT_EQ (log.layoutOutcomes[0], param.firstOutcome);
    EXPECT_EQ (log.constructions, 0);
    EXPECT_TRUE (log.malformed.isEmpty()) << log.malformed.joinIntoString ("\n");

    if (param.accepted)
    {
        // The variable serves both queries. If the second one failed it would still hold the
        // input's arrangement, so the result codes are checked as well.
        Vst::SpeakerArrangement inUse = 0;
        EXPECT_EQ (hosted.audioProcessor().getBusArrangement (Vst::kInput, 0, inUse), kResultTrue);
        EXPECT_EQ (inUse, param.input);
        EXPECT_EQ (hosted.audioProcessor().getBusArrangement (Vst::kOutput, 0, inUse), kResultTrue);
        EXPECT_EQ (inUse, param.output);
    }
}

// Each refusal has a single ground. Mono and stereo are both accepted when paired with themselves,
// so the mixed pairs can fail only for the mismatch, while 5.1 on both sides matches and fails as
// unsupported. The names become test name suffixes and must be unique, using only letters, digits
// and underscores.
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
