#pragma once

// Reading a window's 32-bit properties (frame extents, window lists, icons)
// as the window manager and the program set them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <vector>

// The values of a property of 32-bit items; empty when the window has none.
inline std::vector<long> windowLongs(Display* display, Window w, const char* property, Atom type)
{
    std::vector<long> values;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Up to 4 MiB of items: room for a large window icon.
    if (XGetWindowProperty(display, w, XInternAtom(display, property, False), 0, 1 << 20, False, type, &actual, &format,
                           &count, &after, &data)
            == Success
        && data && format == 32) {
        const auto* p = reinterpret_cast<const long*>(data);
        values.assign(p, p + count);
    }
    if (data)
        XFree(data);
    return values;
}
