/*
 * Keeps a plug-in state in memory as a COM-style stream. One position is shared by reading,
 * writing and seeking, and it may lie beyond the end of the bytes. Reads are then empty, while a
 * write fills the gap with zeros.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

MemoryStream::MemoryStream (std::vector<std::uint8_t> initialBytes)
    : bytes (std::move (initialBytes))
          FUNKNOWN_CTOR

Steinberg::tresult PLUGIN_API MemoryStream::queryInterface (const Steinberg::TUID iid, void** obj)
{
    // Both base classes derive from FUnknown, so the cast has to name one of them; always taking
    // IBStream also gives the object a single identity.
    QUERY_INTERFACE (iid, obj, Steinberg::FUnknown::iid, Steinberg::IBStream)
    QUERY_INTERFACE (iid, obj, Steinberg::IBStream::iid, Steinberg::IBStream)
    QUERY_INTERFACE (iid, obj, Steinberg::ISizeableStream::iid, Steinberg::ISizeableStream)
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

IMPLEMENT_REFCOUNT (MemoryStream)

Steinberg::tresult PLUGIN_API MemoryStream::read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead)
{
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return Steinberg::kInvalidArgument;

    // The min keeps the subtraction from wrapping when the position is past the end.
    const auto available = bytes.size() - std::min (position, bytes.size());
    // A short read still succeeds: with 10 bytes, position 8 and a request for 5, it copies 2 and
    // reports 2.
    const auto count = std::min (available, static_cast<std::size_t> (numBytes));

    if (count > 0)
        std::memcpy (buffer, bytes.data() + position, count);

    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<Steinberg::int32> (count);

    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API MemoryStream::write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten)
{
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return Steinberg::kInvalidArgument;

    const auto count = static_cast<std::size_t> (numBytes);

    // Grows the buffer but never shrinks it: writing 3 bytes at position 6 of a 4-byte buffer
    // gives 9, with bytes 4 and 5 zero.
    if (position + count > bytes.size())
        bytes.resize (position + count);

    if (count > 0)
        std::memcpy (bytes.data() + position, buffer, count);

    position += count;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;

    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API MemoryStream::seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result)
{
    Steinberg::int64 base = 0;

    if (mode == kIBSeekCur)
        base = static_cast<Steinberg::int64> (position);
    else if (mode == kIBSeekEnd)
        base = static_cast<Steinberg::int64> (bytes.size());
    else if (mode != kIBSeekSet)
        return Steinberg::kInvalidArgument;

    const auto target = base + pos;

    // A refused seek leaves the position as it was.
    if (target < 0)
        return Steinberg::kInvalidArgument;

    position = static_cast<std::size_t> (target);

    if (result != nullptr)
        *result = target;

    return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API MemoryStream::tell (Steinberg::int64* pos)
{
    if (pos == nullptr)
        return Steinberg::kInvalidArgument;

    *pos = static_cast<Steinberg::int64> (position);
    return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API MemoryStream::getStreamSize (Steinberg::int64& size)
{
    size = static_cast<Steinberg::int64> (bytes.size());
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API MemoryStream::setStreamSize (Steinberg::int64 size)
{
    if (size < 0)
        return Steinberg::kInvalidArgument;

    // The position is not moved, even when it now lies past the new end.
    bytes.resize (static_cast<std::size_t> (size));
    return Steinberg::kResultOk;
}
