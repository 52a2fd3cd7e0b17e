#pragma once

// The six settings of a LoudnessMeter; the meter copies them whole at construction.
struct LoudnessMeterSettings
{
    double absoluteGate = -70.0;   // LUFS
    double relativeGate = -10.0;   // LU below the first-pass loudness
    double targetLoudness = -23.0; // LUFS, carried but not used in any computation
    double momentaryWindowSeconds = 0.4;
    double shortTermWindowSeconds = 3.0;
    bool gatingEnabled = true;
};
