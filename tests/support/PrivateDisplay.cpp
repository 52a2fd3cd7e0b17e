#include "PrivateDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
    fcntl (readEnd, F_SETFD, FD_CLOEXEC);

    // The server writes the display number it found free to writeEnd, then a newline.
    auto fdText = std::to_string (writeEnd);
    const char* arguments[] = { "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1024x768x24",
                                "-nolisten", "tcp", nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto spawned = posix_spawnp (&server, "Xvfb", &actions, nullptr, const_cast<char* const*> (arguments), environ);
    posix_spawn_file_actions_destroy (&actions);
    close (writeEnd);

    if (spawned != 0)
    {
        close (readEnd);
        server = -1;
        throw failure (std::string ("Xvfb: ") + std::strerror (spawned));
    }

    std::string number;
    for (;;)
    {
        pollfd waiting { readEnd, POLLIN, 0 };
        if (poll (&waiting, 1, startTimeoutMilliseconds) <= 0)
            break;
        char c = 0;
        if (read (readEnd, &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close (readEnd);

    if (number.empty())
    {
        kill (server, SIGTERM);
        waitpid (server, nullptr, 0);
        server = -1;
        throw failure ("Xvfb reported no display number");
    }

    displayName = ":" + number;
    setenv ("DISPLAY", displayName.c_str(), 1);
}

PrivateDisplay::~PrivateDisplay()
{
    if (server > 0)
    {
        kill (server, SIGTERM);
        waitpid (server, nullptr, 0);
    }
}
