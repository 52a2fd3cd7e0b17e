// Counts every heap allocation and release made on the test thread while counting is on, by
// replacing the C allocation functions (which operator new and JUCE's HeapBlock both reach).
#include "ProcessorTestSupport.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

extern "C"
{
// glibc's own entry points. The replacements below forward to these, because a call to the
// ordinary names would come straight back to the replacement.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
// Kept per thread, so work on other threads neither switches the counting on nor adds to the
// totals.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long releases = 0;

void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

// Counts as one allocation and never as a release, even when the block shrinks or stays where it
// is.
void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    auto* pointer = __libc_memalign (alignment, size);

    // The failure is reported through the return value, and the caller's pointer is written only
    // on success.
    if (pointer == nullptr)
        return ENOMEM;

    *result = pointer;
    return 0;
}

void free (void* pointer)
{
    // Freeing a null pointer releases nothing, so it is left out of the count.
    if (counting && pointer != nullptr)
        ++releases;

    __libc_free (pointer);
}
}

namespace
{
struct HeapUse
{
    long allocations = 0, releases = 0;
};

// The totals are never set back to zero; the result is the difference between the values before
// and after the call. Counting is on only around the call, so what the test framework allocates
// for its own checks stays out.
template <typename Function>
HeapUse countHeapUse (Function&& function)
{
    const auto allocationsBefore = allocations;
    const auto releasesBefore = releases;
    counting = true;
    function();
    counting = false;
    return { allocations - allocationsBefore, releases - releasesBefore };
}

// The channel layout has to be set before prepareToPlay, so that the processor is prepared for the
// layout under test.
std::unique_ptr<VelkorProcessor> preparedWithChannels (int numChannels, double sampleRate, int blockSize)
{
    auto processor = velkor_test::makeProcessor();
    {
        velkor_test::LogCapture quiet;
        processor->setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    }
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}
} // namespace

TEST (ProcessorRealTime, CounterSeesAllocationsThroughNewAndMalloc)
{
    const auto use = countHeapUse ([] {
        // The volatile pointers keep the compiler from removing the new/delete and malloc/free
        // pairs as unused. The buffer is the third allocation, and its destructor runs inside the
        // lambda, so its release is counted too.
        int* volatile number = new int (1);
        delete number;
        void* volatile bytes = std::malloc (16);
        std::free (bytes);
        juce::AudioBuffer<float> buffer (2, 64);
    });

    EXPECT_GE (use.allocations, 3);
    EXPECT_GE (use.releases, 3);
}

TEST (ProcessorRealTime, SteadyBlocksAllocateNothingMonoAndStereo)
{
    for (const auto numChannels : { 1, 2 })
    {
        constexpr auto blockSize = 512;
        auto processor = preparedWithChannels (numChannels, 48000.0, blockSize);
        // If the layout were not taken up, the mono pass would quietly measure stereo again.
        ASSERT_EQ (processor->getTotalNumInputChannels(), numChannels);

        auto block = testsignals::bufferOf (numChannels, [] (int channel) {
            return testsignals::noise (blockSize, 0.5f, static_cast<unsigned> (channel));
        });
        juce::MidiBuffer midi;

        // The first block creates the RMS window.
        processor->processBlock (block, midi);

        const auto use = countHeapUse ([&] {
            for (auto i = 0; i < 10000; ++i)
            {
                // Hold changes every 1000 blocks: off for 0 to 999, on for 1000 to 1999 and so on,
                // so both paths and the switches between them are counted.
                processor->holdPeakEnabled = (i / 1000) % 2 == 1;
                processor->processBlock (block, midi);
            }
        });

        EXPECT_EQ (use.allocations, 0) << numChannels << " channel(s)";
        EXPECT_EQ (use.releases, 0) << numChannels << " channel(s)";
        EXPECT_TRUE (velkor_test::allReadingsFinite (*processor));
    }
}

TEST (ProcessorRealTime, MixedBlockLengthsAllocateOnlyForTheLargestYetSeen)
{
    auto processor = preparedWithChannels (2, 44100.0, 512);
    juce::MidiBuffer midi;
    auto full = testsignals::constantBlock (2, 512, 0.25f);
    auto shorter = testsignals::constantBlock (2, 100, 0.25f);
    auto empty = testsignals::constantBlock (2, 0, 0.0f);

    // Empty blocks put the meter into its error state; recording its text must not allocate either.
    processor->processBlock (full, midi);
    processor->processBlock (shorter, midi);

    const auto use = countHeapUse ([&] {
        for (auto i = 0; i < 3000; ++i)
        {
            processor->processBlock (shorter, midi);
            processor->processBlock (full, midi);
            processor->processBlock (empty, midi);
        }
    });

    EXPECT_EQ (use.allocations, 0);
    EXPECT_EQ (use.releases, 0);
}
