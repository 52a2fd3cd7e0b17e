#pragma once

#include "Vst3Interfaces.h"

// The byte stream a host hands to IComponent::getState and setState: the state bytes exactly as
// a project file would keep them, with nothing of JUCE's hosting wrapped around them.
class ComponentStateStream : public Steinberg::IBStream
{
public:
    ComponentStateStream() = default;
    explicit ComponentStateStream (const juce::MemoryBlock& initialContent);
    virtual ~ComponentStateStream() = default;

    const juce::MemoryBlock& getData() const noexcept { return data; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** object) override;
    // Lives on the caller's stack; the plug-in must not keep it beyond the call.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

private:
    juce::MemoryBlock data;
    Steinberg::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (ComponentStateStream)
};
