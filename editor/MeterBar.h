#pragma once

#include <juce_graphics/juce_graphics.h>

// One bar meter as the editor lays it out and paints it: the reading it shows, its rectangle in
// editor pixels and its fill colour. The painting tells the bars apart by their place in the
// editor's array, not by anything stored here.
struct MeterBar
{
    float valueDb = -70.0f;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    juce::Colour colour;
};
