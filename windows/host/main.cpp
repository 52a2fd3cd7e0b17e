// A minimal VST3 host for the Windows build, run under Wine: it loads the module through its
// exports and drives the plug-in the way a host does, checking what a host sees.
//
//     velkor-wine-host <path of the inner Velkor.vst3 DLL> [--no-editor]

#include "CheckLog.h"
#include "HostApplication.h"
#include "MemoryStream.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
using InitModuleFunction = bool (PLUGIN_API*)();
using GetFactoryFunction = IPluginFactory*(PLUGIN_API*) ();

// The framework derives both class IDs from the manufacturer code "Manu" and the plug-in code
// "Np7t"; hosts store them in their projects, so a change to either code orphans every saved
// session.
constexpr uint32 manufacturerCode = 0x4d616e75;
constexpr uint32 pluginCode = 0x4e703774;
// The two IDs differ in their second word alone, so the component and its controller stay distinct
// while sharing both codes. checkFactory compares them with what the factory registers.
const FUID componentClassId (0xABCDEF01, 0x9182FAEB, manufacturerCode, pluginCode);
const FUID controllerClassId (0xABCDEF01, 0x1234ABCD, manufacturerCode, pluginCode);

constexpr double sampleRate = 48000.0;
// Announced to the plug-in through setupProcessing, so no block listed in checkProcessing may be
// larger.
constexpr int32 maxBlockSize = 512;
// checkEditor requires the view and its child window to have exactly this size. Its messages spell
// out 700 by 500, so they have to change together with these constants.
constexpr int editorWidth = 700;
constexpr int editorHeight = 500;

// Reduces UTF-16 text to ASCII for comparing and printing. A unit of 0x80 or above becomes '?', so
// an unexpected character makes a comparison fail instead of vanishing. The text must be non-null
// and zero-terminated.
std::string toAscii (const char16* text)
{
    std::string result;

    for (; *text != 0; ++text)
        result += *text < 0x80 ? static_cast<char> (*text) : '?';

    return result;
}

// Renders bytes for the detail texts. The range is clipped to the vector, so a state shorter than
// requested prints what there is and an empty one gives an empty string.
std::string hex (const std::vector<uint8_t>& bytes, std::size_t from, std::size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string result;

    for (auto i = from; i < from + count && i < bytes.size(); ++i)
    {
        // High nibble first: 0x6c gives 6 and then 12, which is "6c".
        result += digits[bytes[i] >> 4];
        result += digits[bytes[i] & 15];
    }

    return result;
}

// Returns null when the object is null or refuses the interface. A successful lookup adds a
// reference, so the caller must release a non-null result.
template <typename Interface>
Interface* queryInterface (FUnknown* object)
{
    void* result = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}

// The plug-in's own state block with a given hold flag and peak texts: "VC2!", the XML text's
// length (little-endian), the text, and a zero byte.
std::vector<uint8_t> makeStateBlock (const std::string& hold, const std::string& peak, const std::string& heldPeak)
{
    // checkState compares bytes, so this text has to match the plug-in's output exactly, including
    // the space after the declaration and the order of the attributes. The values are inserted
    // without XML escaping, so callers pass plain numbers.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VelkorState holdPeakEnabled=\""
                          + hold + "\" peakLevel=\"" + peak + "\" heldPeak=\"" + heldPeak + "\"/>";
    const auto length = static_cast<uint32_t> (xml.size());
    std::string block = "VC2!";

    // Low byte first: the default text of 108 characters gives 6c 00 00 00. The length leaves out
    // the closing zero byte, so that block measures 4 + 4 + 108 + 1 = 117 bytes.
    for (int shift = 0; shift < 32; shift += 8)
        block += static_cast<char> ((length >> shift) & 0xffu);

    block += xml;
    block += '\0';
    return { block.begin(), block.end() };
}

// Saves the component into a fresh stream and passes the outcome back through result. The bytes
// are copied before release, because giving up this reference may delete the stream that owns
// them.
std::vector<uint8_t> getComponentState (Vst::IComponent& component, tresult& result)
{
    auto* stream = new MemoryStream();
    result = component.getState (stream);
    auto bytes = stream->getBytes();
    stream->release();
    return bytes;
}

// A new stream starts at position 0, so the component reads from the first byte. It lives on the
// heap because its lifetime follows the reference count; release drops just the reference held
// here.
tresult setComponentState (Vst::IComponent& component, const std::vector<uint8_t>& bytes)
{
    auto* stream = new MemoryStream (bytes);
    const auto result = component.setState (stream);
    stream->release();
    return result;
}

//==============================================================================
// The names a loaded module exports and the DLLs it imports, read from its PE headers.
struct ModuleLinkage
{
    // The names are copied out of the image, and the set keeps them sorted, so checkLinkage can
    // compare them whatever their order in the export table.
    std::set<std::string> exports;
    std::vector<std::string> imports;
};

// Walks the headers of the image as the loader mapped it: the module handle is the base address,
// and directory and name addresses are offsets from it. The 64-bit header layout is assumed, so
// the module must be a 64-bit one.
ModuleLinkage readLinkage (HMODULE module)
{
    ModuleLinkage linkage;
    const auto* base = reinterpret_cast<const uint8_t*> (module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*> (base + dos->e_lfanew);
    const auto& exportDir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const auto& importDir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];

    // A size of zero means that the directory is absent, and its address must then not be
    // followed.
    if (exportDir.Size != 0)
    {
        const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*> (base + exportDir.VirtualAddress);
        const auto* names = reinterpret_cast<const DWORD*> (base + exports->AddressOfNames);

        // Lists named exports; one exported by ordinal alone would not enter the set.
        for (DWORD i = 0; i < exports->NumberOfNames; ++i)
            linkage.exports.insert (reinterpret_cast<const char*> (base + names[i]));
    }

    // The descriptor array carries no count; an entry whose Name is zero ends it.
    if (importDir.Size != 0)
        for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*> (base + importDir.VirtualAddress); entry->Name != 0; ++entry)
            linkage.imports.emplace_back (reinterpret_cast<const char*> (base + entry->Name));

    return linkage;
}

// Can run before InitDll because it reads mapped headers and calls nothing in the module.
void checkLinkage (CheckLog& log, HMODULE module)
{
    const auto linkage = readLinkage (module);
    std::string exports;

    for (const auto& name : linkage.exports)
        exports += name + " ";

    log.check (linkage.exports == std::set<std::string> { "ExitDll", "GetPluginFactory", "InitDll" },
               "the module exports exactly GetPluginFactory, InitDll and ExitDll", exports);

    // A DLL of the MinGW runtime or of zlib, libpng or libjpeg would be missing on a user's
    // machine: everything the module imports must be part of Windows itself. Those libraries'
    // DLLs are named lib*.dll and zlib1.dll, and Wine's system folder holds a zlib1.dll of its
    // own, so those names are refused even where Wine has them.
    char systemDir[MAX_PATH] {};
    GetSystemDirectoryA (systemDir, MAX_PATH);
    std::string foreign;

    for (const auto& name : linkage.imports)
    {
        std::string lower;

        // Windows ignores case in DLL names, so they are lowered before matching. The cast to
        // unsigned char keeps std::tolower defined for characters above 0x7f.
        for (auto c : name)
            lower += static_cast<char> (std::tolower (static_cast<unsigned char> (c)));

        // rfind with position 0 is a prefix test: "libpng16-16.dll" is refused by its name, while
        // "KERNEL32.dll" goes on to the lookup and is refused only if the system folder has no
        // such file.
        if (lower.rfind ("lib", 0) == 0 || lower == "zlib1.dll"
            || GetFileAttributesA ((std::string (systemDir) + "\\" + name).c_str()) == INVALID_FILE_ATTRIBUTES)
            foreign += name + " ";
    }

    // An empty import list fails too, since nothing would have been examined.
    log.check (! linkage.imports.empty() && foreign.empty(), "the module imports only Windows system DLLs", foreign);
}

//==============================================================================
void checkFactory (CheckLog& log, IPluginFactory& factory)
{
    log.section ("factory");

    auto* factory2 = queryInterface<IPluginFactory2> (&factory);
    auto* factory3 = queryInterface<IPluginFactory3> (&factory);

    if (! log.check (factory2 != nullptr && factory3 != nullptr, "the factory offers IPluginFactory2 and IPluginFactory3"))
        return;

    struct ExpectedClass
    {
        const char* category;
        // Null for the compatibility class, whose ID is not compared. The loop follows this
        // pointer just when hasSubCategory is set, so the two fields must agree.
        const FUID* classId;
        bool hasSubCategory;
        // Counting, instead of setting a flag, catches a class registered twice as well as a
        // missing one.
        int found;
    };

    // JUCE 7 registers the audio module and its controller; JUCE 8 adds a compatibility class.
    ExpectedClass expected[] = {
        { kVstAudioEffectClass, &componentClassId, true, 0 },
        { kVstComponentControllerClass, &controllerClassId, true, 0 },
        { "Plugin Compatibility Class", nullptr, false, 0 },
    };

    const auto count = factory.countClasses();

    for (int32 index = 0; index < count; ++index)
    {
        PClassInfo2 info {};
        PClassInfoW infoW {};

        // A class that cannot describe itself is skipped and not counted, so the totals after the
        // loop fail as well if it was one of the two required classes.
        if (! log.check (factory2->getClassInfo2 (index, &info) == kResultOk
                             && factory3->getClassInfoUnicode (index, &infoW) == kResultOk,
                         "class " + std::to_string (index) + " describes itself"))
            continue;

        const std::string category = info.category;
        ExpectedClass* match = nullptr;

        for (auto& candidate : expected)
            if (category == candidate.category)
                match = &candidate;

        if (! log.check (match != nullptr, "class " + std::to_string (index) + " has a known category", category))
            continue;

        ++match->found;
        // The narrow and the UTF-16 descriptions come from separate calls, so the name is compared
        // in both.
        log.check (std::string (info.name) == "Velkor" && toAscii (infoW.name) == "Velkor",
                   category + " is named \"Velkor\"", info.name);

        if (match->hasSubCategory)
        {
            log.check (FUID::fromTUID (info.cid) == *match->classId, category + " has the class ID derived from \"Manu\" and \"Np7t\"");
            log.check (std::string (info.subCategories) == "Fx", category + " has the sub-category \"Fx\"", info.subCategories);
            log.check (std::string (info.version) == "1.0.0", category + " has version \"1.0.0\"", info.version);
        }
    }

    // The compatibility class has no such check, so a factory passes with or without it.
    log.check (expected[0].found == 1, "exactly one audio module class");
    log.check (expected[1].found == 1, "exactly one component controller class");

    // Gives back the references taken by queryInterface above; the factory reference itself stays
    // with main.
    factory3->release();
    factory2->release();
}

//==============================================================================
void checkBuses (CheckLog& log, Vst::IComponent& component, Vst::IAudioProcessor& processor)
{
    // The two parameters are the same object seen through two interfaces: one describes the buses,
    // the other negotiates their arrangement. It must not be active yet, because arrangements are
    // settled before setActive.
    log.section ("buses");

    struct ExpectedBus
    {
        Vst::BusDirection direction;
        const char* name;
    };

    for (const auto& bus : { ExpectedBus { Vst::kInput, "Input" }, ExpectedBus { Vst::kOutput, "Output" } })
    {
        const std::string label = std::string ("the ") + bus.name + " bus";

        // Without exactly one bus the queries for index 0 mean little, so this direction is
        // skipped and the loop goes on to the other.
        if (! log.check (component.getBusCount (Vst::kAudio, bus.direction) == 1,
                         "one audio bus in the direction of " + label))
            continue;

        Vst::BusInfo info {};
        log.check (component.getBusInfo (Vst::kAudio, bus.direction, 0, info) == kResultOk, label + " describes itself");
        log.check (toAscii (info.name) == bus.name, label + " is named \"" + bus.name + "\"", toAscii (info.name));
        log.check (info.channelCount == 2, label + " is stereo", std::to_string (info.channelCount) + " channels");
        log.check (info.busType == Vst::kMain, label + " is a main bus");
        log.check ((info.flags & Vst::BusInfo::kDefaultActive) != 0, label + " is active by default");
        log.check (component.getBusCount (Vst::kEvent, bus.direction) == 0,
                   "no MIDI bus in the direction of " + label);
    }

    log.check (processor.canProcessSampleSize (Vst::kSample32) == kResultTrue, "32-bit samples are processed");
    // Whatever differs from kResultTrue counts as declining, so the exact code does not matter.
    log.check (processor.canProcessSampleSize (Vst::kSample64) != kResultTrue, "64-bit samples are declined");
    log.check (processor.getLatencySamples() == 0, "no latency");
    log.check (processor.getTailSamples() == Vst::kNoTail, "no tail");

    struct ArrangementCase
    {
        const char* name;
        Vst::SpeakerArrangement input;
        Vst::SpeakerArrangement output;
        bool accepted;
    };

    // Equal sides are accepted and mixed ones refused. Stereo on both sides comes just before the
    // refusals, which gives them a known arrangement to start from.
    const ArrangementCase cases[] = {
        { "mono in, mono out", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono, true },
        { "stereo in, stereo out", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo, true },
        { "mono in, stereo out", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo, false },
        { "stereo in, mono out", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kMono, false },
    };

    for (const auto& arrangement : cases)
    {
        // setBusArrangements takes non-const pointers, so it gets copies and the expected values
        // stay intact.
        auto input = arrangement.input;
        auto output = arrangement.output;
        const auto result = processor.setBusArrangements (&input, 1, &output, 1);

        // Zero is neither mono nor stereo, so a getBusArrangement call that writes nothing fails
        // the comparisons below.
        Vst::SpeakerArrangement inputNow = 0, outputNow = 0;
        processor.getBusArrangement (Vst::kInput, 0, inputNow);
        processor.getBusArrangement (Vst::kOutput, 0, outputNow);

        if (arrangement.accepted)
        {
            log.check (result == kResultTrue, std::string (arrangement.name) + " is accepted");
            log.check (inputNow == arrangement.input && outputNow == arrangement.output,
                       std::string (arrangement.name) + " is then reported as the buses' arrangement");
        }
        else
        {
            log.check (result == kResultFalse, std::string (arrangement.name) + " is refused", "result " + std::to_string (result));
            // A host falls back to whatever the plug-in reports after a refusal, so that must be
            // an arrangement the plug-in itself accepts.
            log.check (inputNow == outputNow && (inputNow == Vst::SpeakerArr::kMono || inputNow == Vst::SpeakerArr::kStereo),
                       std::string (arrangement.name) + ": the arrangement left in place is mono or stereo on both sides");
        }
    }
}

//==============================================================================
void checkState (CheckLog& log, Vst::IComponent& component)
{
    log.section ("state");

    tresult result = kResultFalse;
    // Has to see the plug-in's defaults, as the comparison below expects hold off and both levels
    // at -70.0; nothing may change the state before this point. The same bytes put the component
    // back at the end.
    const auto initial = getComponentState (component, result);
    log.check (result == kResultOk, "getState succeeds");

    const auto block = makeStateBlock ("0", "-70.0", "-70.0");
    // The bytes 6c 00 00 00 are 108 with the low byte first. The header has its own check so that
    // a wrong marker or length is reported apart from a difference in the text.
    const uint8_t header[] = { 'V', 'C', '2', '!', 0x6c, 0x00, 0x00, 0x00 };
    log.check (initial.size() >= sizeof (header) && std::equal (header, header + sizeof (header), initial.begin()),
               "the state starts with \"VC2!\" and the length 108", hex (initial, 0, sizeof (header)));

    // The state must be longer than the block because the trailer follows it. The 117 also guards
    // makeStateBlock: an edit that changes its size shows up here. Without a matching block the
    // start of the trailer is unknown, so the function stops.
    if (! log.check (block.size() == 117 && initial.size() > block.size()
                         && std::equal (block.begin(), block.end(), initial.begin()),
                     "the state begins with the plug-in's 117-byte block",
                     std::to_string (initial.size()) + " bytes: " + hex (initial, 0, 16) + "..."))
        return;

    // The wrapper's trailer after the plug-in's block: eight zero bytes, its private data, that
    // data's length as a 64-bit integer, and its marker.
    const std::string marker = "JUCEPrivateData";
    const std::vector<uint8_t> trailer (initial.begin() + static_cast<std::ptrdiff_t> (block.size()), initial.end());
    // The parts of known size: 8 zero bytes, 8 length bytes and the 15 characters of the marker,
    // 31 together. What exceeds that is private data.
    const auto fixedSize = 8 + 8 + marker.size();
    // The size test comes first and short-circuits, since the iterators after it would run outside
    // a shorter trailer.
    bool trailerOk = trailer.size() >= fixedSize
                  && std::all_of (trailer.begin(), trailer.begin() + 8, [] (uint8_t b) { return b == 0; })
                  && std::equal (marker.begin(), marker.end(), trailer.end() - static_cast<std::ptrdiff_t> (marker.size()));

    if (trailerOk)
    {
        uint64_t privateSize = 0;
        // Counted back from the end, because private data of varying size lies before the length.
        const auto lengthAt = trailer.size() - marker.size() - 8;

        // Starts at the highest byte because the length is stored low byte first: 05 followed by
        // seven zeros stays 0 for seven rounds and ends as 5. The trailer must then be 31 + 5 = 36
        // bytes long.
        for (int i = 7; i >= 0; --i)
            privateSize = (privateSize << 8) | trailer[lengthAt + static_cast<std::size_t> (i)];

        trailerOk = privateSize == trailer.size() - fixedSize;
    }

    log.check (trailerOk, "the wrapper's trailer follows the block", hex (trailer, 0, trailer.size()));

    // A state from another session comes back byte for byte: the wrapper strips its trailer
    // before the plug-in reads and appends it again after the plug-in writes.
    auto held = makeStateBlock ("1", "-12.5", "-3.25");
    // Reuses the captured trailer, so the private data is expected back unchanged along with the
    // new block.
    held.insert (held.end(), trailer.begin(), trailer.end());
    log.check (setComponentState (component, held) == kResultOk, "setState takes a state with hold on");
    auto readBack = getComponentState (component, result);
    log.check (readBack == held, "that state reads back unchanged",
               std::to_string (readBack.size()) + " bytes: " + hex (readBack, 0, readBack.size()));

    // Undoes the change above, so the processing and editor checks start from the default state.
    log.check (setComponentState (component, initial) == kResultOk, "setState takes the initial state");
    readBack = getComponentState (component, result);
    log.check (readBack == initial, "the initial state reads back unchanged");
}

//==============================================================================
// Deterministic test audio with the values a pass-through most easily gets wrong: signed zero,
// denormals, and samples beyond full scale.
void fillSignal (std::vector<float>& samples, uint32_t seed)
{
    // Unsigned arithmetic wraps modulo 2^32 by definition, so a given seed yields the same samples
    // in each run.
    auto state = seed * 2654435761u + 1u;

    for (auto& sample : samples)
    {
        state = state * 1664525u + 1013904223u;
        // Reads the 32 bits as a signed number and divides by 2^31, which gives values from -1 to
        // 1: 0x40000000 becomes 0.5 and 0x80000000 becomes -1.0.
        sample = static_cast<float> (static_cast<int32_t> (state)) / 2147483648.0f;
    }

    const float specials[] = { -0.0f, 1.0e-40f, -1.4e-45f, 1.5f, -2.0f, 1.0f, -1.0f, 0.0f };

    // Puts the special values 7 samples apart, from 0 up to 49, as far as the block reaches: 37
    // samples take the first six, a single sample just the -0.0. This comes last so that the
    // generated values do not overwrite them.
    for (std::size_t i = 0; i < sizeof (specials) / sizeof (specials[0]) && i * 7 < samples.size(); ++i)
        samples[i * 7] = specials[i];
}

// Sends one block through process and compares output with input bit by bit. On failure detail
// names the error or the first differing sample; on success it is left alone. The processor must
// already be active with numChannels on both buses, and numSamples must not exceed maxBlockSize.
bool processBlock (Vst::IAudioProcessor& processor, int32 numChannels, int32 numSamples, bool inPlace, uint32_t seed, std::string& detail)
{
    std::vector<std::vector<float>> input (static_cast<std::size_t> (numChannels));
    std::vector<std::vector<float>> output (static_cast<std::size_t> (numChannels));
    std::vector<float*> inputPointers, outputPointers;

    for (int32 channel = 0; channel < numChannels; ++channel)
    {
        auto& in = input[static_cast<std::size_t> (channel)];
        auto& out = output[static_cast<std::size_t> (channel)];
        // At least one element even for a call with no samples, so the channel pointers still
        // refer to real memory.
        in.resize (static_cast<std::size_t> (std::max (numSamples, 1)));
        fillSignal (in, seed + static_cast<uint32_t> (channel));
        // Whatever the plug-in leaves unwritten shows up as this pattern.
        out.assign (in.size(), std::numeric_limits<float>::quiet_NaN());

        // In place, both buses point at out, while in keeps an untouched copy to compare with,
        // since the plug-in writes over its own input.
        if (inPlace)
            out = in;

        // Taken after the last change to the buffers, because resizing or reassigning one later
        // could move its data and leave the pointer dangling.
        inputPointers.push_back (inPlace ? out.data() : in.data());
        outputPointers.push_back (out.data());
    }

    Vst::AudioBusBuffers inputBus, outputBus;
    inputBus.numChannels = numChannels;
    inputBus.channelBuffers32 = inputPointers.data();
    outputBus.numChannels = numChannels;
    outputBus.channelBuffers32 = outputPointers.data();

    Vst::ProcessContext context {};
    // The state flags stay zero, so no optional field such as tempo or bar position claims to be
    // valid.
    context.sampleRate = sampleRate;

    // Parameter changes and events keep the null pointers set by the SDK's constructor, so the
    // call carries just audio and a context.
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.processContext = &context;

    if (processor.process (data) != kResultOk)
    {
        detail = "process returned an error";
        return false;
    }

    for (std::size_t channel = 0; channel < input.size(); ++channel)
    {
        // Bounded by numSamples and not by the buffer size: for a call of zero nothing is
        // compared, and the result of process alone decides.
        for (int32 i = 0; i < numSamples; ++i)
        {
            const auto index = static_cast<std::size_t> (i);

            // Compares bit patterns, because with == a -0.0 that came back as 0.0 would pass.
            if (std::memcmp (&input[channel][index], &output[channel][index], sizeof (float)) != 0)
            {
                // The bits are reported in hex, where such differences stay visible: -0.0 is
                // 80000000 and 0.0 is 00000000.
                uint32_t in = 0, out = 0;
                std::memcpy (&in, &input[channel][index], sizeof (in));
                std::memcpy (&out, &output[channel][index], sizeof (out));
                char text[96];
                std::snprintf (text, sizeof (text), "channel %zu, sample %d: in %08x, out %08x",
                               channel, static_cast<int> (i), static_cast<unsigned> (in), static_cast<unsigned> (out));
                detail = text;
                return false;
            }
        }
    }

    return true;
}

void checkProcessing (CheckLog& log, Vst::IComponent& component, Vst::IAudioProcessor& processor)
{
    struct Layout
    {
        const char* name;
        Vst::SpeakerArrangement arrangement;
        // Must fit the arrangement, since processBlock sizes its buffers and buses by it.
        int32 channels;
    };

    // Both layouts go through a whole cycle of arranging, activating, processing and deactivating,
    // because an arrangement is changed while the component is inactive.
    for (const auto& layout : { Layout { "stereo", Vst::SpeakerArr::kStereo, 2 }, Layout { "mono", Vst::SpeakerArr::kMono, 1 } })
    {
        log.section (std::string ("processing, ") + layout.name);

        auto input = layout.arrangement;
        auto output = layout.arrangement;

        // The && chain below keeps the order VST3 asks for, with arrangement, bus activation and
        // this setup before setActive, and it stops at the first call that fails.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlockSize, sampleRate };

        // Buses start inactive for the host: without activateBus the wrapper neither reads the
        // inputs nor writes the outputs.
        if (! log.check (processor.setBusArrangements (&input, 1, &output, 1) == kResultTrue
                             && component.activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultTrue
                             && component.activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultTrue
                             && processor.setupProcessing (setup) == kResultOk
                             && component.setActive (true) == kResultOk,
                         "buses arranged and activated, processing set up"))
            continue;

        // Follows setActive (true) and is switched off again before setActive (false). Its result
        // is not checked in either place.
        processor.setProcessing (true);

        struct Block
        {
            int32 samples;
            bool inPlace;
        };

        // Full, odd-sized and single-sample blocks, a flush call of no samples in between, and
        // the in-place buffers that some hosts pass.
        const Block blocks[] = {
            { maxBlockSize, false },
            { 37, false },
            { 1, false },
            { 0, false },
            { 300, false },
            { maxBlockSize, true },
            { 64, true },
            { maxBlockSize, false },
        };
        uint32_t seed = 1;

        for (const auto& block : blocks)
        {
            std::string detail;
            // A new seed per block changes the audio, so output left over from an earlier block
            // does not match. The second channel uses seed + 1, which makes swapped channels
            // visible in the longer blocks.
            const auto ok = processBlock (processor, layout.channels, block.samples, block.inPlace, seed++, detail);
            // With no samples there is nothing to compare, so that case is reported as a
            // successful call and not as bit-exact.
            const auto what = block.samples == 0
                                ? std::string ("a call with no samples succeeds")
                                : "a block of " + std::to_string (block.samples) + " samples"
                                      + (block.inPlace ? " in place" : "") + " passes bit-exact";
            log.check (ok, what, detail);
        }

        processor.setProcessing (false);
        log.check (component.setActive (false) == kResultOk, "deactivated");
    }
}

//==============================================================================
LRESULT CALLBACK hostWindowProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The host window just has to contain the editor, so default handling is enough.
    return DefWindowProcW (window, message, wParam, lParam);
}

// Waits while still dispatching messages. A plain Sleep of the same length would leave paint and
// timer messages for this thread's windows in the queue.
void pumpMessages (DWORD milliseconds)
{
    const auto end = GetTickCount() + milliseconds;

    while (GetTickCount() < end)
    {
        MSG message;

        // The null window handle accepts messages for whichever of this thread's windows they are
        // meant, so the editor's child window is served too. The inner loop empties the queue
        // before the next pause.
        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }

        // PeekMessageW returns at once on an empty queue, so without this pause the loop would
        // spin.
        Sleep (10);
    }
}

// The number of distinct colours in a window's client area, read back through GDI.
std::size_t countColours (HWND window, int width, int height)
{
    auto* windowDc = GetDC (window);
    auto* memoryDc = CreateCompatibleDC (windowDc);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height means the top row comes first. At 32 bits per pixel the rows have no
    // padding, so the pixels can be read as one run of width * height values.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    auto* bitmap = CreateDIBSection (windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::set<uint32_t> colours;

    // If the bitmap or the copy fails, the set stays empty and the result is 0, which fails the
    // caller's test for more than two colours.
    if (bitmap != nullptr)
    {
        auto* previous = SelectObject (memoryDc, bitmap);

        if (BitBlt (memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY))
        {
            const auto* pixels = static_cast<const uint32_t*> (bits);

            // The mask drops the top byte, which BI_RGB leaves unused, so it cannot split one
            // colour into several.
            for (int i = 0; i < width * height; ++i)
                colours.insert (pixels[i] & 0xffffffu);
        }

        // GDI does not delete a bitmap that is still selected into a device context, so the
        // previous one goes back first.
        SelectObject (memoryDc, previous);
        DeleteObject (bitmap);
    }

    DeleteDC (memoryDc);
    ReleaseDC (window, windowDc);
    return colours.size();
}

// Takes the controller through creation, initialisation, connection and an open view, then undoes
// these steps in reverse. The component must already be initialised. A step that fails skips what
// depends on it, but once the controller exists the cleanup at the end still runs.
void checkEditor (CheckLog& log, IPluginFactory& factory, Vst::IComponent& component)
{
    log.section ("editor");

    void* object = nullptr;
    TUID controllerId;
    controllerClassId.toTUID (controllerId);

    if (! log.check (factory.createInstance (controllerId, Vst::IEditController::iid, &object) == kResultOk && object != nullptr,
                     "the factory creates the controller"))
        return;

    auto* controller = static_cast<Vst::IEditController*> (object);
    auto* host = new HostApplication();
    log.check (controller->initialize (host) == kResultOk, "the controller initialises");

    // Hosts connect the two halves both ways before they open the editor.
    auto* componentPoint = queryInterface<Vst::IConnectionPoint> (&component);
    auto* controllerPoint = queryInterface<Vst::IConnectionPoint> (controller);
    // Either connection point can be null, and && keeps the calls from going through a null
    // pointer. The result also decides whether a view is created and whether the two are
    // disconnected later.
    const auto connected = componentPoint != nullptr && controllerPoint != nullptr
                        && componentPoint->connect (controllerPoint) == kResultOk
                        && controllerPoint->connect (componentPoint) == kResultOk;
    log.check (connected, "component and controller connect");

    // Hosts hand the controller the component state before opening the editor; having no
    // parameters of its own to read from it, the controller may answer "not implemented".
    tresult result = kResultFalse;
    auto* stateStream = new MemoryStream (getComponentState (component, result));
    controller->setComponentState (stateStream);
    stateStream->release();

    // A failed connection leaves the view null, which the next check reports as a failure of its
    // own.
    auto* view = connected ? controller->createView (Vst::ViewType::kEditor) : nullptr;

    if (log.check (view != nullptr, "the controller creates the editor view"))
    {
        log.check (view->isPlatformTypeSupported (kPlatformTypeHWND) == kResultTrue, "the view embeds in an HWND");

        ViewRect size;
        log.check (view->getSize (&size) == kResultOk && size.getWidth() == editorWidth && size.getHeight() == editorHeight,
                   "the view is 700 by 500",
                   std::to_string (size.getWidth()) + " by " + std::to_string (size.getHeight()));

        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = hostWindowProc;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.lpszClassName = L"VelkorWineHostWindow";
        // The result is not checked: without the class CreateWindowExW returns null, and the check
        // on the window reports that.
        RegisterClassW (&windowClass);

        // Starts as the wanted client area and grows by borders and title bar, which moves left
        // and top below zero. The window size therefore comes from differences: a frame from -8 to
        // 708 would be 716 wide.
        RECT frame { 0, 0, editorWidth, editorHeight };
        AdjustWindowRect (&frame, WS_OVERLAPPEDWINDOW, FALSE);
        // WS_CLIPCHILDREN keeps the host window from painting over the editor's child window,
        // whose pixels countColours reads.
        auto* window = CreateWindowExW (0, windowClass.lpszClassName, L"Velkor", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                        0, 0, frame.right - frame.left, frame.bottom - frame.top,
                                        nullptr, nullptr, windowClass.hInstance, nullptr);

        if (log.check (window != nullptr, "the host window opens"))
        {
            ShowWindow (window, SW_SHOW);
            log.check (view->attached (window, kPlatformTypeHWND) == kResultOk, "the view attaches to the host window");
            // Long enough for the editor's first paint and several of its refresh timer ticks.
            pumpMessages (500);

            // The host creates no child window itself, so one found here comes from attaching the
            // view.
            auto* editorWindow = GetWindow (window, GW_CHILD);
            RECT client {};

            if (log.check (editorWindow != nullptr, "the editor opens a child window"))
            {
                // A client rectangle starts at 0, 0, so right and bottom are its width and height.
                GetClientRect (editorWindow, &client);
                log.check (client.right == editorWidth && client.bottom == editorHeight, "the editor window is 700 by 500",
                           std::to_string (client.right) + " by " + std::to_string (client.bottom));

                const auto colours = countColours (editorWindow, editorWidth, editorHeight);
                // One colour would be a plain fill and two a fill with a single contrasting
                // colour, so at least three are required.
                log.check (colours > 2, "the editor paints more than a plain background",
                           std::to_string (colours) + " colours");
            }

            // The view has to let go before its parent disappears, because DestroyWindow also
            // destroys child windows. Messages still queued are handled in between.
            log.check (view->removed() == kResultOk, "the view detaches");
            pumpMessages (100);
            DestroyWindow (window);
        }

        // Gives back the reference from createView while the controller is still initialised.
        view->release();
    }

    // Mirrors the two connect calls and has to come before the releases, while both points are
    // still held.
    if (connected)
    {
        controllerPoint->disconnect (componentPoint);
        componentPoint->disconnect (controllerPoint);
    }

    if (controllerPoint != nullptr)
        controllerPoint->release();

    if (componentPoint != nullptr)
        componentPoint->release();

    // terminate comes before the controller's release, and the host context goes last so that it
    // stays valid during the shutdown.
    log.check (controller->terminate() == kResultOk, "the controller terminates");
    controller->release();
    host->release();
}
} // namespace

//==============================================================================
int main (int argc, char** argv)
{
    CheckLog log;

    // Exit code 2 marks wrong usage, apart from the 0 or 1 that finish returns.
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <module DLL> [--no-editor]\n", argv[0]);
        return 2;
    }

    // The option is recognised just as the second argument, after the module path.
    const bool withEditor = ! (argc > 2 && std::string (argv[2]) == "--no-editor");

    log.section ("module");
    auto* module = LoadLibraryA (argv[1]);

    // Nothing further can be checked without a module, so the run ends here with the summary and
    // exit code 1.
    if (! log.check (module != nullptr, "the module loads", "error " + std::to_string (GetLastError())))
        return log.finish();

    // The step through void* avoids GCC's warning about casts between unrelated function types. A
    // missing export gives null, which is tested before the call.
    const auto initDll = reinterpret_cast<InitModuleFunction> (reinterpret_cast<void*> (GetProcAddress (module, "InitDll")));
    const auto exitDll = reinterpret_cast<InitModuleFunction> (reinterpret_cast<void*> (GetProcAddress (module, "ExitDll")));
    const auto getFactory = reinterpret_cast<GetFactoryFunction> (reinterpret_cast<void*> (GetProcAddress (module, "GetPluginFactory")));
    checkLinkage (log, module);
    log.check (initDll != nullptr, "the module exports InitDll");
    log.check (exitDll != nullptr, "the module exports ExitDll");

    if (! log.check (getFactory != nullptr, "the module exports GetPluginFactory"))
        return log.finish();

    // Has to run before the factory is requested. If the export is missing, the failure is already
    // logged and the run carries on without the call.
    if (initDll != nullptr)
        log.check (initDll(), "InitDll succeeds");

    auto* factory = getFactory();

    if (log.check (factory != nullptr, "GetPluginFactory returns a factory"))
    {
        checkFactory (log, *factory);

        log.section ("component");
        void* object = nullptr;
        TUID componentId;
        componentClassId.toTUID (componentId);

        if (log.check (factory->createInstance (componentId, Vst::IComponent::iid, &object) == kResultOk && object != nullptr,
                       "the factory creates the audio component"))
        {
            auto* component = static_cast<Vst::IComponent*> (object);
            auto* host = new HostApplication();
            log.check (component->initialize (host) == kResultOk, "the component initialises");

            // A host uses this ID to have the factory create the matching controller, so it must
            // equal the one checkEditor passes.
            TUID reportedController;
            log.check (component->getControllerClassId (reportedController) == kResultOk
                           && FUID::fromTUID (reportedController) == controllerClassId,
                       "the component names its controller class");

            auto* processor = queryInterface<Vst::IAudioProcessor> (component);

            if (log.check (processor != nullptr, "the component is an audio processor"))
            {
                // The order matters: checkBuses and checkState need an inactive component, and
                // checkState also its default state. checkProcessing then activates and
                // deactivates the component itself.
                checkBuses (log, *component, *processor);
                checkState (log, *component);
                checkProcessing (log, *component, *processor);
            }

            // Runs even if no audio processor was found, since the editor needs just the factory
            // and the component.
            if (withEditor)
                checkEditor (log, *factory, *component);
            else
                log.note ("editor not checked: no display");

            // The extra interface reference goes first, then terminate, then the component itself,
            // and the host context last, so that it outlives the component's shutdown.
            if (processor != nullptr)
                processor->release();

            log.check (component->terminate() == kResultOk, "the component terminates");
            component->release();
            host->release();
        }

        factory->release();
    }

    log.section ("unload");

    // Pairs with InitDll and must run while the module is still loaded, after the objects and the
    // factory have been released.
    if (exitDll != nullptr)
        log.check (exitDll(), "ExitDll succeeds");

    // Comes last because the code behind those objects lives in the module; a release after this
    // point would call into unmapped memory.
    FreeLibrary (module);
    return log.finish();
}
