/*
 * Runs an Xvfb server as a child process and points DISPLAY at it until the object is destroyed.
 * The constructor makes a pipe, forks, and reads from the pipe the display number that the server
 * picked. It either finishes with the server running and its name set, or throws.
 */
#include "PrivateDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Xvfb starts in well under a second; the margin covers a loaded machine.
constexpr int startTimeoutMilliseconds = 20000;

std::runtime_error failure (const std::string& what)
{
    return std::runtime_error ("cannot start a private X display (Debian package xvfb): " + what);
}
} // namespace

PrivateDisplay::PrivateDisplay()
{
    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        throw failure (std::strerror (errno));
    const auto readEnd = pipeEnds[0];
    const auto writeEnd = pipeEnds[1];
    // Only the read end closes on exec; the server has to inherit the write end to report its
    // number.
    fcntl (readEnd, F_SETFD, FD_CLOEXEC);

    // The server writes the display number it found free to writeEnd, then a newline.
    const auto fdText = std::to_string (writeEnd);
    const char* const arguments[] = { "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1024x768x24",
                                      "-nolisten", "tcp", nullptr };
    const auto parent = getpid();

    server = fork();
    if (server == 0)
    {
        // The server ends with the test process, also when a test crashes it.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        // Covers a parent that ended before prctl took effect, for which no signal would come.
        if (getppid() != parent)
            _exit (1);

        const auto devNull = open ("/dev/null", O_RDWR);
        dup2 (devNull, STDIN_FILENO);
        dup2 (devNull, STDOUT_FILENO);
        dup2 (devNull, STDERR_FILENO);
        execvp (arguments[0], const_cast<char* const*> (arguments));
        // Reached only if exec failed. _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit (127);
    }
    // While the parent kept its copy open, a server that died early would not show as end of file,
    // and the loop below would wait for the timeout.
    close (writeEnd);

    if (server < 0)
    {
        close (readEnd);
        throw failure (std::string ("fork: ") + std::strerror (errno));
    }

    std::string number;
    for (;;)
    {
        pollfd waiting { readEnd, POLLIN, 0 };
        // The time limit applies to each character, not to the whole number.
        if (poll (&waiting, 1, startTimeoutMilliseconds) <= 0)
            break;
        char c = 0;
        if (read (readEnd, &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close (readEnd);

    // Reached after a timeout, a failed exec or an early exit. The child is ended here because a
    // constructor that throws gets no destructor call.
    if (number.empty())
    {
        kill (server, SIGTERM);
        waitpid (server, nullptr, 0);
        server = -1;
        throw failure ("Xvfb did not start or reported no display number");
    }

    displayName = ":" + number;
    setenv ("DISPLAY", displayName.c_str(), 1);
}

PrivateDisplay::~PrivateDisplay()
{
    if (server > 0)
    {
        kill (server, SIGTERM);
        // Collects the exit status, so no zombie process remains.
        waitpid (server, nullptr, 0);
    }
}
