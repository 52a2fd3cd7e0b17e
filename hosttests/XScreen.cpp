/*
 * Copies a rectangle of the X root window into packed 32-bit pixels and keeps X errors from ending
 * the process. Each grab opens and closes its own display connection. Install the error handler
 * before grabbing: a rectangle off the screen raises an X error, and only a handler that returns
 * lets the grab come back empty.
 */
#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace
{
int reportAndIgnore (Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    std::fprintf (stderr, "X error ignored: %s (request %d)\n", text, (int) event->request_code);
    return 0;
}

// The shift that brings a visual's colour mask down to its lowest bit, and the mask's width.
void maskShape (unsigned long mask, int& shift, int& bits)
{
    // A mask of 0xFF00 gives shift 8 and 8 bits; a zero mask skips both loops and gives 0 and 0.
    shift = 0;
    bits = 0;
    while (mask != 0 && (mask & 1ul) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    while ((mask & 1ul) != 0)
    {
        mask >>= 1;
        ++bits;
    }
}

uint32_t toEightBits (unsigned long pixel, int shift, int bits)
{
    const auto value = (uint32_t) ((pixel >> shift) & ((1ul << bits) - 1ul));
    // Wide channels drop their low bits, so 1023 of 10 bits becomes 255. Narrow ones are scaled to
    // reach full range: 16 of 5 bits becomes 16 * 255 / 31 = 131, and 31 becomes 255.
    return bits >= 8 ? value >> (bits - 8) : value * 255u / ((1u << bits) - 1u);
}
} // namespace

namespace XScreen
{
void installErrorHandler()
{
    XSetErrorHandler (reportAndIgnore);
}

Grab grabRoot (int x, int y, int width, int height)
{
    Grab grab;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return grab;

    const auto screen = DefaultScreen (display);
    const auto root = RootWindow (display, screen);
    XSync (display, False);

    if (auto* image = XGetImage (display, root, x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        int redShift, redBits, greenShift, greenBits, blueShift, blueBits;
        maskShape (image->red_mask, redShift, redBits);
        maskShape (image->green_mask, greenShift, greenBits);
        maskShape (image->blue_mask, blueShift, blueBits);

        // The size is set only once an image exists, so a failed grab stays 0 by 0 with no pixels.
        grab.width = width;
        grab.height = height;
        grab.argb.resize ((size_t) width * (size_t) height);

        for (int row = 0; row < height; ++row)
        {
            for (int column = 0; column < width; ++column)
            {
                const auto pixel = XGetPixel (image, column, row);
                grab.argb[(size_t) row * (size_t) width + (size_t) column] =
                    0xFF000000u | (toEightBits (pixel, redShift, redBits) << 16)
                    | (toEightBits (pixel, greenShift, greenBits) << 8)
                    | toEightBits (pixel, blueShift, blueBits);
            }
        }

        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return grab;
}
} // namespace XScreen
