#include "editor/VelkorEditor.h"
#include "processor/VelkorProcessor.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr auto runTime = std::chrono::seconds (3);

// A tone whose level changes from block to block, so that every reading keeps moving and the
// hold flag keeps mattering.
juce::AudioBuffer<float> toneBlock (int block)
{
    const auto amplitude = 0.05f + 0.9f * (float) ((block * 7) % 11) / 10.0f;
    return testsignals::bufferOf (2, [block, amplitude] (int) {
        return testsignals::sine (997.0, amplitude, sampleRate, blockSize, static_cast<int64_t> (block) * blockSize);
    });
}

juce::ToggleButton* findHoldToggle (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
            return toggle;
    return nullptr;
}
} // namespace

// The audio callback runs on its own thread under the callback lock, as the wrapper calls it,
// while the message thread refreshes the editor, clicks the hold toggle and saves and restores
// the state, none of which takes that lock.
TEST (Concurrency, AudioCallbackRunsAlongsideEditorRefreshHoldToggleAndStateCalls)
{
    VelkorProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto* toggle = findHoldToggle (*editor);
    ASSERT_NE (toggle, nullptr);
    auto& refresh = dynamic_cast<juce::Timer&> (*editor);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> audioUnchanged { true };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; ! stop; ++block)
        {
            const auto original = toneBlock (block);
            buffer.makeCopyOf (original, true);
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }
            for (int c = 0; c < 2; ++c)
                if (std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), sizeof (float) * blockSize) != 0)
                    audioUnchanged = false;
            ++blocks;
        }
    });

    int rounds = 0;
    const auto end = std::chrono::steady_clock::now() + runTime;
    while (std::chrono::steady_clock::now() < end)
    {
        refresh.timerCallback();
        if (rounds % 3 == 0)
            toggle->setToggleState (! toggle->getToggleState(), juce::sendNotificationSync);

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());

        ++rounds;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    stop = true;
    audio.join();
    editor.reset();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (rounds, 0);
    EXPECT_TRUE (audioUnchanged.load());
    for (const auto* reading : { &processor.integratedLufs, &processor.shortTermLufs, &processor.rmsDb, &processor.peakDb })
        EXPECT_TRUE (std::isfinite (reading->load (std::memory_order_relaxed)));
}
