/*
 * Talks to the X server directly when the build has X11 support. On a connection of its own it
 * closes a top-level window found by title. On the program's own Qt connection it sets a window's
 * initial-state hint, reads or requests its frame extents and reads where it stands. The helpers
 * read 32-bit window properties and free every buffer Xlib returns. Without MIPO_HAVE_X11, each
 * function returns its empty result and touches nothing.
 */
#include "platform/gui/X11Windows.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#ifdef MIPO_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <memory>
#include <optional>
#include <vector>
#endif

namespace mipo::platform {

#ifdef MIPO_HAVE_X11
namespace {

// The program's own connection to the X server, when it has one.
Display* programDisplay()
{
    // Qt's X11 native interface exists only when the application runs on X; elsewhere this yields
    // null and every caller returns early.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// A property of 32-bit values (cardinals, atoms, windows); empty when the
// window has none of that type.
std::vector<long> longs(Display* dpy, Window w, Atom property, Atom wantedType)
{
    std::vector<long> values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads up to 4096 values from the start. The data is kept only when the server returns the
    // asked type in format 32, whose items Xlib hands over as longs.
    if (XGetWindowProperty(dpy, w, property, 0, 4096, False, wantedType, &type, &format, &count, &after, &data) == Success && data
        && type == wantedType && format == 32) {
        const auto* p = reinterpret_cast<const long*>(data);
        values.assign(p, p + count);
    }
    // Xlib may return data even when the type does not match, so it is freed on every path.
    if (data)
        XFree(data);
    return values;
}

// Whether a window manager runs and says it understands this request.
bool windowManagerSupports(Display* dpy, Window root, Atom request)
{
    // The root's _NET_SUPPORTING_WM_CHECK shows that a window manager runs; without it, the
    // _NET_SUPPORTED list is not consulted.
    const std::vector<long> check = longs(dpy, root, XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW);
    if (check.empty())
        return false;
    for (long atom : longs(dpy, root, XInternAtom(dpy, "_NET_SUPPORTED", False), XA_ATOM))
        if (Atom(atom) == request)
            return true;
    return false;
}

// Deleter for unique_ptr, so the display opened in closeTopLevelWindow is closed on every return.
struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

QString windowTitle(Display* dpy, Window w)
{
    const Atom netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // _NET_WM_NAME is tried first as UTF-8; when it is absent or of another type, the older
    // WM_NAME is converted instead.
    if (XGetWindowProperty(dpy, w, netWmName, 0, 4096, False, utf8, &type, &format, &count, &after, &data) == Success && data) {
        const QString title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
        if (type == utf8)
            return title;
    }
    XTextProperty text{};
    QString title;
    if (XGetWMName(dpy, w, &text) && text.value) {
        char** list = nullptr;
        int n = 0;
        // A non-negative result means success, possibly with some characters that could not be
        // converted; only the first string is used.
        if (Xutf8TextPropertyToTextList(dpy, &text, &list, &n) >= Success && list && n > 0)
            title = QString::fromUtf8(list[0]);
        if (list)
            XFreeStringList(list);
        XFree(text.value);
    }
    return title;
}

std::vector<Window> managedWindows(Display* dpy, Window root, bool& haveWindowManager)
{
    std::vector<Window> windows;
    const Atom clientList = XInternAtom(dpy, "_NET_CLIENT_LIST", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A window manager is assumed when the root carries _NET_CLIENT_LIST as a list of windows; up
    // to 65536 of them are read.
    haveWindowManager =
        XGetWindowProperty(dpy, root, clientList, 0, 65536, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success
        && type == XA_WINDOW && format == 32;
    if (haveWindowManager && data) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        windows.assign(ids, ids + count);
    }
    if (data)
        XFree(data);
    if (haveWindowManager)
        return windows;
    // No window manager: the top-level windows are the root's children.
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(dpy, root, &rootReturn, &parent, &children, &n)) {
        windows.assign(children, children + n);
        if (children)
            XFree(children);
    }
    return windows;
}

} // namespace
#endif

bool closeTopLevelWindow(const QString& title)
{
#ifdef MIPO_HAVE_X11
    // With DISPLAY empty there is no X server to reach, so no connection is tried.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // A separate connection, so this works without Qt's; DisplayCloser closes it when the function
    // returns.
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    Display* dpy = display.get();
    const Window root = DefaultRootWindow(dpy);
    bool haveWindowManager = false;
    // Only the first window whose title matches exactly is asked to close.
    for (Window w : managedWindows(dpy, root, haveWindowManager)) {
        if (windowTitle(dpy, w) != title)
            continue;
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.format = 32;
        if (haveWindowManager) {
            ev.xclient.window = w;
            ev.xclient.message_type = XInternAtom(dpy, "_NET_CLOSE_WINDOW", False);
            ev.xclient.data.l[0] = CurrentTime;
            ev.xclient.data.l[1] = 2; // source: a pager or other tool
            // The request goes to the root with the substructure masks, where the window manager
            // receives client requests about other windows.
            XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        } else {
            ev.xclient.window = w;
            ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
            ev.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
            ev.xclient.data.l[1] = CurrentTime;
            // Without a window manager, the message goes to the window itself as a WM_PROTOCOLS
            // message, with no event mask.
            XSendEvent(dpy, w, False, NoEventMask, &ev);
        }
        // Pushes the request out now; the function does not wait for any answer.
        XFlush(dpy);
        return true;
    }
    return false;
#else
    Q_UNUSED(title);
    return false;
#endif
}

void showNextTimeNormal(WId window)
{
#ifdef MIPO_HAVE_X11
    // The program's own connection, so that the hint is in place before the
    // map request that follows on the same connection.
    Display* dpy = programDisplay();
    if (!dpy || window == 0)
        return;
    // The existing hints are kept and only the state is changed, so hints set earlier survive.
    XWMHints* hints = XGetWMHints(dpy, Window(window));
    XWMHints fresh{};
    // A window with no hints yet gets a zeroed set that carries only the state flag.
    XWMHints* h = hints ? hints : &fresh;
    h->flags |= StateHint;
    h->initial_state = NormalState;
    XSetWMHints(dpy, Window(window), h);
    XFlush(dpy);
    if (hints)
        XFree(hints);
#else
    Q_UNUSED(window);
#endif
}

QMargins frameExtents(WId window)
{
#ifdef MIPO_HAVE_X11
    Display* dpy = programDisplay();
    if (!dpy || window == 0)
        return {};
    // A window the window manager has framed, or was asked about before,
    // carries its extents already.
    const Atom extents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
    const auto known = [&]() -> std::optional<QMargins> {
        const std::vector<long> v = longs(dpy, Window(window), extents, XA_CARDINAL);
        if (v.size() != 4)
            return std::nullopt;
        // _NET_FRAME_EXTENTS is ordered left, right, top, bottom, while QMargins takes left, top,
        // right, bottom: 4, 4, 24, 4 becomes QMargins(4, 24, 4, 4).
        return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
    };
    if (const auto margins = known())
        return *margins;
    const Window root = DefaultRootWindow(dpy);
    const Atom request = XInternAtom(dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
    // Without a window manager that lists this request, asking would only wait out the timeout.
    if (!windowManagerSupports(dpy, root, request))
        return {};
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = Window(window);
    ev.xclient.message_type = request;
    ev.xclient.format = 32;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(dpy);
    // The window manager answers by setting the property, at once as a rule;
    // one that is slow costs the window its frame-exact place, not the user
    // a wait.
    QElapsedTimer waited;
    waited.start();
    // Polls the property about every millisecond for at most about 200 ms, blocking the calling
    // thread meanwhile.
    for (;;) {
        if (const auto margins = known())
            return *margins;
        if (waited.elapsed() > 200)
            return {};
        QThread::msleep(1);
    }
#else
    Q_UNUSED(window);
    return {};
#endif
}

std::optional<QRect> placeOnScreen(WId window)
{
#ifdef MIPO_HAVE_X11
    Display* dpy = programDisplay();
    if (!dpy || window == 0)
        return std::nullopt;
    XWindowAttributes a{};
    // Only a viewable window has a place the user sees; an unmapped one gives no answer.
    if (!XGetWindowAttributes(dpy, Window(window), &a) || a.map_state != IsViewable)
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    // The window's own origin, translated into root coordinates, is its top-left inside the frame;
    // the width and height are the window's, frame left out.
    if (!XTranslateCoordinates(dpy, Window(window), DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
        return std::nullopt;
    return QRect(x, y, a.width, a.height);
#else
    Q_UNUSED(window);
    return std::nullopt;
#endif
}

} // namespace mipo::platform
