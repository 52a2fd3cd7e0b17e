#pragma once

#include <juce_core/juce_core.h>

// What the plug-in's log lines say, read as a sequence: each construction writes three lines in
// a fixed order and each bus-layout check writes two, a question and its outcome.
struct LogLines
{
    int constructions = 0;
    juce::StringArray layoutOutcomes; // the second line of each check, in order
    juce::StringArray malformed;      // lines out of place, with their index

    static LogLines parse (const juce::StringArray& lines);
};
