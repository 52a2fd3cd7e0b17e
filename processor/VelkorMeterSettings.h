#pragma once

#include "engine/LoudnessMeterSettings.h"

// The settings of every meter the processor prepares: the standard's gates, target and windows.
// Tests and benchmarks that predict or measure the processor's meter use the same record.
inline LoudnessMeterSettings velkorMeterSettings()
{
    LoudnessMeterSettings settings;
    settings.absoluteGate = -70.0;
    settings.relativeGate = -10.0;
    settings.targetLoudness = -23.0;
    settings.momentaryWindowSeconds = 0.4;
    settings.shortTermWindowSeconds = 3.0;
    settings.gatingEnabled = true;
    return settings;
}
