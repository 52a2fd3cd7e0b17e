/*
 * Measures the loudness meter against a bare filter loop on the same noise, block sizes and
 * coefficients. Both count channel-samples as items, which lets their rates be divided directly.
 */
#include "BenchSignals.h"
#include "engine/LoudnessMeter.h"
#include "processor/VelkorMeterSettings.h"

#include <benchmark/benchmark.h>

using namespace benchsignals;

namespace
{
const auto settings = velkorMeterSettings();

void Engine (benchmark::State& state)
{
    const auto frames = static_cast<int> (state.range (0));
    const auto& signal = stereoNoise();
    LoudnessMeter meter (sampleRate, settings);
    // Blocks of 4096 frames start at 0, 4096 and so on up to 61440, then wrap to 0, so the
    // pointers below stay inside the 65536-frame signal.
    BlockCursor cursor (frames);

    const auto feed = [&] {
        const auto offset = cursor.next();
        const float* channels[] = { signal[0].data() + offset, signal[1].data() + offset };
        meter.processBlock (channels, 2, frames);
    };

    // Fill the history first: the gating walks cost the most when it holds 1000 entries.
    for (int i = 0; i < 2000; ++i)
        feed();

    for (auto _ : state)
    {
        feed();
        benchmark::DoNotOptimize (meter.getIntegratedLufs());
    }
    // Two channels per frame: an iteration of 512 frames counts as 1024 items.
    state.SetItemsProcessed (state.iterations() * frames * 2);
}

// The least any exact K-weighted meter must do: two Direct Form I biquads per channel, in double,
// and the sum of squares, with the channels' recursions overlapped.
void Floor (benchmark::State& state)
{
    const auto frames = static_cast<int> (state.range (0));
    const auto& signal = stereoNoise();
    // Built only for its coefficients; no block is ever fed to it.
    const LoudnessMeter coefficientsFrom (sampleRate, settings);
    const auto k1 = coefficientsFrom.getStage1();
    const auto k2 = coefficientsFrom.getStage2();
    // Indexed by channel, then stage. It lives outside the timed loop, so the filters run on from
    // block to block.
    BiquadState s[2][2] {};
    BlockCursor cursor (frames);

    const auto step = [] (const BiquadCoefficients& c, BiquadState& st, double x) {
        const auto y = c.b0 * x + c.b1 * st.x1 + c.b2 * st.x2 - c.a1 * st.y1 - c.a2 * st.y2;
        // The older value must be moved before the newer one is overwritten, or both delays would
        // hold the same sample.
        st.x2 = st.x1;
        st.x1 = x;
        st.y2 = st.y1;
        st.y1 = y;
        return y;
    };

    for (auto _ : state)
    {
        const auto offset = cursor.next();
        const auto* left = signal[0].data() + offset;
        const auto* right = signal[1].data() + offset;
        double sumLeft = 0.0, sumRight = 0.0;
        for (int i = 0; i < frames; ++i)
        {
            const auto l = step (k2, s[0][1], step (k1, s[0][0], left[i]));
            const auto r = step (k2, s[1][1], step (k1, s[1][0], right[i]));
            sumLeft += l * l;
            sumRight += r * r;
        }
        // Using the sums keeps the compiler from dropping the filter loop as dead work.
        benchmark::DoNotOptimize (sumLeft + sumRight);
    }
    state.SetItemsProcessed (state.iterations() * frames * 2);
}
} // namespace

// The function names and sizes form names like "Engine/32", which the ratio report looks up, so
// renaming a function silently drops its ratio.
BENCHMARK (Engine)->Arg (32)->Arg (64)->Arg (128)->Arg (512)->Arg (1024)->Arg (4096);
BENCHMARK (Floor)->Arg (32)->Arg (64)->Arg (128)->Arg (512)->Arg (1024)->Arg (4096);
