#include "BenchSignals.h"
#include "processor/VelkorProcessor.h"

#include <benchmark/benchmark.h>

using namespace benchsignals;

namespace
{
// Keeps the construction lines off the console while the processor is made.
class SilentLogger : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};

// The whole audio callback (extra-output clearing, analysis copy, engine, RMS window, peak and
// hold) on the same signal as the engine-alone benchmark, so the two compare block for block.
void ProcessorCallback (benchmark::State& state)
{
    const auto frames = static_cast<int> (state.range (0));
    auto signal = stereoNoise();

    SilentLogger silent;
    juce::Logger::setCurrentLogger (&silent);
    VelkorProcessor processor;
    juce::Logger::setCurrentLogger (nullptr);

    processor.prepareToPlay (sampleRate, frames);

    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    BlockCursor cursor (frames);

    const auto feed = [&] {
        const auto offset = cursor.next();
        float* channels[] = { signal[0].data() + offset, signal[1].data() + offset };
        block.setDataToReferTo (channels, 2, frames);
        processor.processBlock (block, midi);
    };

    // Fill the meter's history first, as the engine-alone benchmark does.
    for (int i = 0; i < 2000; ++i)
        feed();

    for (auto _ : state)
    {
        feed();
        benchmark::DoNotOptimize (processor.rmsDb.load (std::memory_order_relaxed));
    }
    state.SetItemsProcessed (state.iterations() * frames * 2);
}
} // namespace

BENCHMARK (ProcessorCallback)->Arg (64)->Arg (512)->Arg (4096);
