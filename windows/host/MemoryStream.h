#pragma once

#include <pluginterfaces/base/ibstream.h>

#include <cstdint>
#include <vector>

// The byte stream a host hands to getState and setState: a growable buffer with a position, and
// a size that the wrapper may ask for before it reads.
class MemoryStream : public Steinberg::IBStream,
                     public Steinberg::ISizeableStream
{
public:
    MemoryStream() FUNKNOWN_CTOR
    explicit MemoryStream (std::vector<std::uint8_t> initialBytes);
    virtual ~MemoryStream() = default;

    const std::vector<std::uint8_t>& getBytes() const { return bytes; }

    // The SDK's own reference counting; the interface lookup also answers for ISizeableStream.
    DECLARE_FUNKNOWN_METHODS

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override;

private:
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};
