/*
 * Walks the log once, consuming three lines for a construction, two for a layout check and one for
 * anything else, and so sorts each line into counts, outcomes or malformed entries.
 */
#include "LogLines.h"

LogLines LogLines::parse (const juce::StringArray& lines)
{
    static const juce::StringArray construction { "Velkor: Constructor called", "Velkor: Version 1.0.0",
                                                  "Velkor: Bus configuration - Stereo In/Out" };
    static const juce::StringArray outcomes { "Velkor: Unsupported output layout", "Velkor: Input/Output layout mismatch",
                                              "Velkor: Bus layout accepted" };

    LogLines result;
    for (int i = 0; i < lines.size();)
    {
        // StringArray returns an empty string for an index past the end, so a group cut short
        // fails to match and needs no bounds check.
        if (lines[i] == construction[0] && lines[i + 1] == construction[1] && lines[i + 2] == construction[2])
        {
            ++result.constructions;
            i += 3;
        }
        else if (lines[i] == "Velkor: Checking bus layout" && outcomes.contains (lines[i + 1]))
        {
            result.layoutOutcomes.add (lines[i + 1]);
            i += 2;
        }
        else
        {
            result.malformed.add (juce::String (i) + ": " + lines[i]);
            ++i;
        }
    }
    return result;
}
