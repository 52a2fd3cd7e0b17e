#pragma once

#include <string>
#include <sys/types.h>

// A virtual X server (Xvfb) of the test process's own, on the first free display number, with
// DISPLAY pointing at it while this object lives: components and hosted editors never open on
// a developer's desktop, parallel test processes do not meet, and no test waits on a display
// that is not there.
class PrivateDisplay
{
public:
    // Throws std::runtime_error saying why when the server cannot be started.
    PrivateDisplay();
    ~PrivateDisplay();

    PrivateDisplay (const PrivateDisplay&) = delete;
    PrivateDisplay& operator= (const PrivateDisplay&) = delete;

    // ":N"
    const std::string& name() const { return displayName; }

private:
    pid_t server = -1;
    std::string displayName;
};
