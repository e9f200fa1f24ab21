/*
 * Opens its own connection to an X display, grabs the whole root window as one image and counts
 * the sampled pixels that lie close to a colour. waitFor repeats that measurement until the share
 * is reached or time runs out. When the display could not be opened, share gives 0, so waitFor
 * only times out.
 */
#include "support/XScreenColour.h"

#include <QElapsedTimer>
#include <QThread>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>

XScreenColour::XScreenColour(const QString& display)
{
    display_ = XOpenDisplay(display.toLocal8Bit().constData());
}

XScreenColour::~XScreenColour()
{
    if (display_)
        XCloseDisplay(display_);
}

double XScreenColour::share(const QColor& colour, int tolerance, int step) const
{
    if (!display_)
        return 0;
    const Window root = XDefaultRootWindow(display_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, root, &attributes))
        return 0;
    XImage* image = XGetImage(display_, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), ~0UL, ZPixmap);
    if (!image)
        return 0;
    long hits = 0, samples = 0;
    // Sampling starts half a step in. With step 8 on a 1920×1080 screen, that gives 240 columns by
    // 135 rows, or 32400 samples.
    for (int y = step / 2; y < attributes.height; y += step) {
        for (int x = step / 2; x < attributes.width; x += step) {
            const unsigned long p = XGetPixel(image, x, y);
            // Channels are read from bits 16–23, 8–15 and 0–7 of each pixel value.
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            ++samples;
            if (std::abs(r - colour.red()) <= tolerance && std::abs(g - colour.green()) <= tolerance
                && std::abs(b - colour.blue()) <= tolerance)
                ++hits;
        }
    }
    XDestroyImage(image);
    // A screen too small for even one sample gives 0, not a division by zero.
    return samples ? double(hits) / double(samples) : 0;
}

bool XScreenColour::waitFor(const QColor& colour, double minShare, int timeoutMs, int pollMs) const
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        // Every poll grabs the full screen again, using the default tolerance 24 and step 8.
        if (share(colour) >= minShare)
            return true;
        if (t.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(pollMs);
    }
}
