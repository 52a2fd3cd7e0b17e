#include "LoudnessMeter.h"

LoudnessMeter::LoudnessMeter (double rate, const LoudnessMeterSettings& s) : settings (s) { juce::ignoreUnused (rate); }
void LoudnessMeter::processBlock (const float* const*, int, int) {}
void LoudnessMeter::reset() {}
void LoudnessMeter::setError (const juce::String& text) { hasError = true; lastError = text; }
float LoudnessMeter::computeBlockLoudness (const float* const*, int, int) { return -70.0f; }
std::array<BiquadState, 2> LoudnessMeter::getFilterState (int) const noexcept { return {}; }
