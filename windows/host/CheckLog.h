#pragma once

#include <string>

// Records the outcome of each check of the Wine test and prints one line per check, so a
// failure in CI shows which host-visible behaviour broke without a debugger.
class CheckLog
{
public:
    void section (const std::string& name);

    // Returns the outcome so that a check whose failure makes the following ones meaningless
    // can stop its section.
    bool check (bool ok, const std::string& what, const std::string& detail = {});

    void note (const std::string& text);

    // Prints the closing "N passed, M failed" line; the process exit code follows from it.
    int finish() const;

private:
    int passed = 0;
    int failed = 0;
};
