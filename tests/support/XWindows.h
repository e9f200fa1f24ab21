#pragma once

// Reading an X server's windows on a connection of the test's own, as the
// window manager and the program left them: their properties (frame
// extents, window lists, titles, icons), places and states, the title the
// window manager draws, and the colours on the screen.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

// Xlib's macros clash with Qt's names: its headers come last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// A connection of the test's own to an X server (the one DISPLAY names when
// name is null), closed with its owner; null when the server cannot be reached.
using XConnection = std::unique_ptr<Display, int (*)(Display*)>;
inline XConnection connectX(const char* name = nullptr)
{
    return {XOpenDisplay(name), XCloseDisplay};
}

// The values of a property of 32-bit items; empty when the window has none.
inline std::vector<long> windowLongs(Display* display, Window w, const char* property, Atom type)
{
    std::vector<long> values;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Up to 4 MiB of items: room for a large window icon.
    if (XGetWindowProperty(display, w, XInternAtom(display, property, False), 0, 1 << 20, False, type, &actual, &format, &count,
                           &after, &data)
            == Success
        && data && format == 32) {
        const auto* p = reinterpret_cast<const long*>(data);
        values.assign(p, p + count);
    }
    if (data)
        XFree(data);
    return values;
}

// The text of a UTF-8 property (the title a window gives the window
// manager: _NET_WM_NAME); empty when the window has none.
inline QString windowText(Display* display, Window w, const char* property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString text;
    if (XGetWindowProperty(display, w, XInternAtom(display, property, False), 0, 4096, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after, &data)
            == Success
        && data)
        text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    return text;
}

// The class a window's program gives it (WM_CLASS); empty when it gives none.
inline QString windowClass(Display* display, Window w)
{
    XClassHint hint{};
    if (!XGetClassHint(display, w, &hint))
        return {};
    const QString cls = QString::fromLocal8Bit(hint.res_class ? hint.res_class : "");
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return cls;
}

// The icon a window gives the window manager for its title bar: the first
// of the sizes it offers; null when it offers none.
inline QImage windowIcon(Display* display, Window w)
{
    const std::vector<long> v = windowLongs(display, w, "_NET_WM_ICON", XA_CARDINAL);
    if (v.size() < 2 || v[0] <= 0 || v[1] <= 0 || v.size() < size_t(2 + v[0] * v[1]))
        return {};
    QImage image(static_cast<int>(v[0]), static_cast<int>(v[1]), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, static_cast<QRgb>(v[size_t(2 + y * image.width() + x)]));
    return image;
}

inline bool isViewable(Display* display, Window w)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable;
}

// A window's place on the screen and its size, its frame left out; empty
// when there is no such window.
inline QRect windowGeometry(Display* display, Window w)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, w, &a))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

// The whole window as the window manager shows it, frame included; empty
// until the window manager has framed it and while it is not on screen.
inline QRect framedGeometry(Display* display, Window client)
{
    const std::vector<long> extents = windowLongs(display, client, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (extents.size() != 4 || !isViewable(display, client))
        return {};
    return windowGeometry(display, client).adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

// A window's children, bottom first.
inline std::vector<Window> childWindows(Display* display, Window w)
{
    std::vector<Window> windows;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    if (w && XQueryTree(display, w, &root, &parent, &children, &n) && children) {
        windows.assign(children, children + n);
        XFree(children);
    }
    return windows;
}

inline std::vector<Window> viewableChildren(Display* display, Window w)
{
    std::vector<Window> found;
    for (Window child : childWindows(display, w))
        if (isViewable(display, child))
            found.push_back(child);
    return found;
}

// The child of the root window that holds `w`: the window manager's frame
// of a window it manages.
inline Window topLevelAncestor(Display* display, Window w)
{
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &n))
            return w;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return w;
        w = parent;
    }
}

// The colour of a pixel of the screen.
inline QRgb screenPixel(Display* display, QPoint at)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return qRgb(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff));
}

// Where the window manager writes a window's title: the widest window in
// the frame's title bar (openbox's label, between its icon and its
// buttons), and the columns its text covers, left and right.
struct TitleLabel {
    int width = 0;
    int inkLeft = -1;
    int inkRight = -1;
    // Whether the text ends clear of both edges: a title cut to fit
    // ("询…", "m…ew") fills its label to within a character.
    bool whole() const { return inkLeft >= 8 && width - 1 - inkRight >= 8; }
};

// The title label of a framed window; none when its frame has no title bar.
inline std::optional<TitleLabel> titleLabel(Display* display, Window client)
{
    const Window frameWindow = topLevelAncestor(display, client);
    Window titleBar = 0;
    size_t most = 0;
    for (Window w : viewableChildren(display, frameWindow)) {
        const size_t n = viewableChildren(display, w).size();
        if (n > most) {
            most = n;
            titleBar = w;
        }
    }
    Window label = 0;
    XWindowAttributes widest{};
    for (Window w : viewableChildren(display, titleBar)) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, w, &a) && a.width > widest.width) {
            widest = a;
            label = w;
        }
    }
    if (!label)
        return std::nullopt;
    XImage* image = XGetImage(display, label, 0, 0, unsigned(widest.width), unsigned(widest.height), AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    const auto differs = [](unsigned long a, unsigned long b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 40)
                return true;
        return false;
    };
    // The bar's background changes from top to bottom only: a pixel that
    // differs from its row's last one is the text's.
    TitleLabel t;
    t.width = widest.width;
    for (int y = 0; y < widest.height; ++y) {
        const unsigned long ground = XGetPixel(image, widest.width - 1, y);
        for (int x = 0; x < widest.width; ++x) {
            if (!differs(XGetPixel(image, x, y), ground))
                continue;
            t.inkLeft = t.inkLeft < 0 ? x : std::min(t.inkLeft, x);
            t.inkRight = std::max(t.inkRight, x);
        }
    }
    XDestroyImage(image);
    return t;
}
