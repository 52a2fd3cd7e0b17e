#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The few X11 calls the host needs, kept out of the JUCE sources because Xlib's macros clash
// with JUCE's names.
namespace XScreen
{
// A console host gets no X error handler from JUCE, and Xlib's default one exits the process on
// the first error, which a bare X server without a window manager produces while a plug-in
// window is embedded. Errors are reported on standard error and otherwise ignored.
void installErrorHandler();

// Screen pixels as 0xAARRGGBB, row after row.
struct Grab
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;

    uint32_t at (int x, int y) const { return argb[(std::size_t) y * (std::size_t) width + (std::size_t) x]; }
};

// Reads what the X server shows in the given rectangle of the root window, embedded windows
// included; an empty grab when no display can be opened or the rectangle is off the screen.
Grab grabRoot (int x, int y, int width, int height);
} // namespace XScreen
