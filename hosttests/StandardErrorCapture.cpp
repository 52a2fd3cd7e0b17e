/*
 * Swaps descriptor 2 for a temporary file and later swaps it back. The saved descriptor doubles as
 * the flag for an active capture, so the destructor does nothing more after an explicit finish.
 */
#include "StandardErrorCapture.h"

#include <iostream>
#include <unistd.h>

StandardErrorCapture::StandardErrorCapture()
{
    // Text buffered before the capture must still reach the original descriptor.
    std::cerr.flush();
    std::fflush (stderr);
    file = std::tmpfile();
    savedDescriptor = dup (STDERR_FILENO);
    if (file != nullptr && savedDescriptor >= 0)
        dup2 (fileno (file), STDERR_FILENO);
}

StandardErrorCapture::~StandardErrorCapture()
{
    finish ({});
}

juce::StringArray StandardErrorCapture::finish (const juce::String& prefix)
{
    juce::StringArray lines;
    if (savedDescriptor < 0)
        return lines;

    std::cerr.flush();
    std::fflush (stderr);
    dup2 (savedDescriptor, STDERR_FILENO);
    close (savedDescriptor);
    savedDescriptor = -1;

    if (file == nullptr)
        return lines;

    juce::MemoryOutputStream text;
    // The duplicated descriptor shares its offset with the file, so reading would otherwise start
    // behind the captured text.
    std::rewind (file);
    char chunk[4096];
    for (size_t n; (n = std::fread (chunk, 1, sizeof (chunk), file)) > 0;)
        text.write (chunk, n);
    std::fclose (file);
    file = nullptr;

    for (const auto& line : juce::StringArray::fromLines (text.toString()))
        if (line.startsWith (prefix) && line.isNotEmpty())
            lines.add (line);

    return lines;
}
