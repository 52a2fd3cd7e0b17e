/*
 * Counts and prints check outcomes, flushing after each message so that the lines already printed
 * survive a crash in the module under test.
 */
#include "CheckLog.h"

#include <cstdio>

void CheckLog::section (const std::string& name)
{
    std::printf ("\n[%s]\n", name.c_str());
    std::fflush (stdout);
}

bool CheckLog::check (bool ok, const std::string& what, const std::string& detail)
{
    if (ok)
        ++passed;
    else
        ++failed;

    std::printf ("%s %s", ok ? "  ok  " : "  FAIL", what.c_str());

    if (! ok && ! detail.empty())
        std::printf (" (%s)", detail.c_str());

    std::printf ("\n");
    std::fflush (stdout);
    return ok;
}

void CheckLog::note (const std::string& text)
{
    std::printf ("  note  %s\n", text.c_str());
    std::fflush (stdout);
}

int CheckLog::finish() const
{
    std::printf ("\n%d passed, %d failed\n", passed, failed);
    std::fflush (stdout);
    // A run without a single check returns 1 as well, so it cannot pass as a success.
    return failed == 0 && passed > 0 ? 0 : 1;
}
