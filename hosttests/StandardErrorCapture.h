#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

// Redirects the process's standard error (file descriptor 2) into a temporary file for its
// lifetime, so that what the hosted plug-in writes there can be read back line by line.
class StandardErrorCapture
{
public:
    StandardErrorCapture();
    ~StandardErrorCapture();

    // Restores standard error and returns the lines written since construction that start
    // with the prefix; safe to call once.
    juce::StringArray finish (const juce::String& prefix);

private:
    int savedDescriptor = -1;
    std::FILE* file = nullptr;

    JUCE_DECLARE_NON_COPYABLE (StandardErrorCapture)
};
