/*
 * Keeps a plug-in's state in a memory block behind the VST3 stream interface. Reads, writes and
 * seeks share one position, and every call that moves it reports through an optional out
 * parameter.
 */
#include "ComponentStateStream.h"

using namespace Steinberg;

ComponentStateStream::ComponentStateStream (const juce::MemoryBlock& initialContent) : data (initialContent)
{
}

tresult PLUGIN_API ComponentStateStream::queryInterface (const TUID requested, void** object)
{
    // No reference is counted here, since addRef and release return a constant.
    if (FUnknownPrivate::iidEqual (requested, IBStream::iid) || FUnknownPrivate::iidEqual (requested, FUnknown::iid))
    {
        *object = static_cast<IBStream*> (this);
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API ComponentStateStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (buffer == nullptr || numBytes < 0)
        return kInvalidArgument;

    // A seek may leave the position past the end: with 10 bytes and position 15 the difference is
    // -5, raised to 0. A short or empty read still succeeds, and only the count tells.
    const auto available = juce::jmax ((int64) 0, (int64) data.getSize() - position);
    const auto count = (int32) juce::jmin ((int64) numBytes, available);
    if (count > 0)
        std::memcpy (buffer, static_cast<const char*> (data.getData()) + position, (size_t) count);
    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = count;
    return kResultOk;
}

tresult PLUGIN_API ComponentStateStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (buffer == nullptr || numBytes < 0)
        return kInvalidArgument;

    // Writing overwrites in place and grows the block only when needed: 4 bytes at position 8 of
    // 10 give 12. A gap left by a seek is filled with zeros.
    const auto end = (size_t) (position + numBytes);
    if (end > data.getSize())
        data.setSize (end, true);
    data.copyFrom (buffer, (size_t) position, (size_t) numBytes);
    position += numBytes;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API ComponentStateStream::seek (int64 pos, int32 mode, int64* result)
{
    const auto base = mode == kIBSeekSet ? (int64) 0 : mode == kIBSeekCur ? position
                                                                          : (int64) data.getSize();
    // An unknown mode or a target before the start is refused with the position unchanged.
    if ((mode != kIBSeekSet && mode != kIBSeekCur && mode != kIBSeekEnd) || base + pos < 0)
        return kInvalidArgument;

    position = base + pos;
    if (result != nullptr)
        *result = position;
    return kResultOk;
}

tresult PLUGIN_API ComponentStateStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = position;
    return kResultOk;
}
