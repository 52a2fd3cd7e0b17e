#include "editor/VelkorEditor.h"
#include "processor/VelkorProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// One frame as the editor's timer makes it: fresh readings copied into the bars and read-outs,
// then the whole 700 by 500 editor, children included, painted by the software renderer. The
// readings move every frame, so every fill and every read-out text changes.
void editorFullRepaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VelkorProcessor processor;
    VelkorEditor editor (processor);
    juce::Image frame (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    int step = 0;

    for (auto _ : state)
    {
        const auto sweep = (float) (step++ % 600) * 0.1f; // 0 to 59.9 dB
        processor.integratedLufs.store (-65.0f + sweep);
        processor.shortTermLufs.store (-60.0f + sweep);
        processor.rmsDb.store (-59.0f + sweep * 0.9f);
        processor.peakDb.store (-50.0f + sweep);

        editor.timerCallback();

        juce::Graphics g (frame);
        editor.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }

    // The share of one core that redrawing 30 times a second takes (1.0 would be a whole core).
    state.counters["coreShareAt30fps"] =
        benchmark::Counter ((double) state.iterations() / 30.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["framesPerSecond"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (editorFullRepaint)->Unit (benchmark::kMicrosecond);
} // namespace
