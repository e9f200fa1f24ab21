#pragma once

// A private X server as a user sees and handles it: optionally with a light
// window manager (openbox), the pointer and keys driven through XTest, and
// the program's windows, their places and states read back from the server.

#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <csignal>
#include <sys/prctl.h>

// Xlib's macros clash with Qt's names: its headers come last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "support/XWindows.h"

// While it lives, a window gone by the time the test reads it reads as none
// instead of ending the test.
class QuietXErrors {
public:
    QuietXErrors() = default;
    ~QuietXErrors() { XSetErrorHandler(previous_); }
    QuietXErrors(const QuietXErrors&) = delete;
    QuietXErrors& operator=(const QuietXErrors&) = delete;

private:
    XErrorHandler previous_ = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
};

class UserDesktop {
public:
    static constexpr int Width = 1280, Height = 800;

    explicit UserDesktop(bool windowManager, QSize screen = {Width, Height})
        : server_(QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()))
        , screen_(screen)
    {
        if (!server_.running())
            return;
        display_ = XOpenDisplay(server_.display().toLatin1().constData());
        if (!display_ || !windowManager)
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), server_.display());
        env.insert(QStringLiteral("HOME"), home_.path()); // the default configuration, none of the user's
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
        wm_.setProcessEnvironment(env);
        wm_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        wm_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        wmRunning_ = wm_.waitForStarted(5000) && waitUntil([this] { return windowManagerAnswers(); }, 60000);
    }

    ~UserDesktop()
    {
        if (wm_.state() != QProcess::NotRunning) {
            wm_.terminate();
            if (!wm_.waitForFinished(3000))
                wm_.kill();
        }
        for (Window w : ownWindows_)
            XDestroyWindow(display_, w);
        if (display_)
            XCloseDisplay(display_);
    }

    UserDesktop(const UserDesktop&) = delete;
    UserDesktop& operator=(const UserDesktop&) = delete;

    // The server runs, and the window manager too when one was asked for.
    bool ready(bool windowManager) const { return display_ && (!windowManager || wmRunning_); }
    QString display() const { return server_.display(); }

    // ---- input ----

    void moveTo(QPoint at)
    {
        XTestFakeMotionEvent(display_, 0, at.x(), at.y(), 0);
        XSync(display_, False);
    }
    // Button 1 is the left one, 3 the right one.
    void button(bool down, unsigned int which = 1)
    {
        XTestFakeButtonEvent(display_, which, down ? True : False, 0);
        XSync(display_, False);
    }
    void click(QPoint at, unsigned int which = 1)
    {
        // The pointer rests a moment before the press, as a hand's would.
        moveTo(at);
        QThread::msleep(100);
        button(true, which);
        button(false, which);
    }
    // Moves the pointer in small steps, as a hand drags.
    void glide(QPoint from, QPoint to)
    {
        constexpr int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            moveTo(from + (to - from) * i / steps);
            QThread::msleep(25);
        }
    }
    void type(std::initializer_list<KeySym> held, KeySym key)
    {
        for (KeySym modifier : held)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, modifier), True, 0);
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, 0);
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, 0);
        for (auto it = std::rbegin(held); it != std::rend(held); ++it)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *it), False, 0);
        XSync(display_, False);
    }

    // ---- what the server shows ----

    QRgb pixel(QPoint at) { return screenPixel(display_, at); }
    // How many pixels of the screen's area `r` pass `test`.
    int count(const QRect& area, const std::function<bool(QRgb)>& test)
    {
        int n = 0;
        visit(area, [&](QPoint, QRgb c) { n += test(c) ? 1 : 0; });
        return n;
    }
    // The smallest rectangle around the pixels of the screen's area that
    // pass `test`; empty when none does.
    QRect bounds(const QRect& area, const std::function<bool(QRgb)>& test)
    {
        QRect found;
        visit(area, [&](QPoint at, QRgb c) {
            if (test(c))
                found |= QRect(at, QSize(1, 1));
        });
        return found;
    }
    static bool near(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 && std::abs(qBlue(a) - qBlue(b)) < 12;
    }

    // The program's top-level windows that are on screen, biggest first
    // ignoring the tiny helper windows Qt keeps.
    QSize screen() const { return screen_; }
    std::vector<Window> programWindows()
    {
        std::vector<Window> found;
        for (Window w : clientWindows()) {
            if (!isProgram(w) || !viewable(w))
                continue;
            const QRect g = geometry(w);
            if (g.width() > 16 && g.height() > 16)
                found.push_back(w);
        }
        std::sort(found.begin(), found.end(), [this](Window a, Window b) {
            return geometry(a).width() * geometry(a).height() > geometry(b).width() * geometry(b).height();
        });
        return found;
    }
    // The program's pop-up windows on screen (its menus), which no window
    // manager lists.
    std::vector<Window> programPopups()
    {
        std::vector<Window> found;
        for (Window w : childWindows(display_, root())) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display_, w, &a) && a.override_redirect && a.map_state == IsViewable && a.width > 16
                && a.height > 16 && isProgram(w))
                found.push_back(w);
        }
        return found;
    }
    // The main window, once it is on screen; 0 when it does not appear.
    Window waitForMainWindow()
    {
        Window main = 0;
        waitUntil(
            [&] {
                const std::vector<Window> windows = programWindows();
                main = windows.empty() ? 0 : windows.front();
                return main != 0;
            },
            30000);
        return main;
    }

    // What the server holds, for a failure message: every top-level window
    // (of the window manager's list when one runs) with class, place and state.
    std::string describe()
    {
        QStringList lines;
        for (Window w : clientWindows()) {
            const QString cls = windowClass(display_, w);
            const QRect g = geometry(w);
            lines << QStringLiteral("0x%1 %2 %3,%4 %5x%6 %7 state %8")
                         .arg(w, 0, 16)
                         .arg(cls)
                         .arg(g.x())
                         .arg(g.y())
                         .arg(g.width())
                         .arg(g.height())
                         .arg(viewable(w) ? QStringLiteral("viewable") : QStringLiteral("unmapped"))
                         .arg(wmState(w));
        }
        const QString wm = !wmRunning_         ? QStringLiteral("none")
            : wm_.state() == QProcess::Running ? QStringLiteral("running")
                                               : QStringLiteral("ended: ") + QString::fromLocal8Bit(wm_.readAll());
        return (QStringLiteral("window manager: %1\n").arg(wm) + lines.join(QLatin1Char('\n'))).toStdString();
    }

    QRect geometry(Window w) { return windowGeometry(display_, w); }
    bool viewable(Window w) { return isViewable(display_, w); }
    // WM_STATE as the window manager set it: 1 normal, 3 iconic, 0 none or withdrawn.
    long wmState(Window w)
    {
        const std::vector<long> v = longs(w, "WM_STATE", XInternAtom(display_, "WM_STATE", False));
        return v.empty() ? 0 : v.front();
    }
    bool hasNetState(Window w, const char* state)
    {
        const Atom wanted = XInternAtom(display_, state, False);
        for (long a : longs(w, "_NET_WM_STATE", XA_ATOM))
            if (Atom(a) == wanted)
                return true;
        return false;
    }
    // The managed window in front of all others.
    Window topmost()
    {
        const std::vector<long> stack = longs(root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
        return stack.empty() ? 0 : Window(stack.back());
    }

    // ---- what a window manager's task bar or pager would do ----

    void activate(Window w)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2; // from a pager
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(display_, False);
    }

    // Waits until the window manager has handled all the server handed it
    // before now: it answers a request for a new window's frame extents,
    // made now, in its turn. False when it did not answer. `meanwhile` runs
    // at every look while it waits.
    bool windowManagerCaughtUp(const std::function<void()>& meanwhile = {})
    {
        const Window probe = XCreateSimpleWindow(display_, root(), 0, 0, 1, 1, 0, 0, 0);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = probe;
        e.xclient.message_type = XInternAtom(display_, "_NET_REQUEST_FRAME_EXTENTS", False);
        e.xclient.format = 32;
        XSendEvent(display_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(display_, False);
        const bool answered = waitUntil(
            [&] {
                if (meanwhile)
                    meanwhile();
                return !longs(probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty();
            },
            15000);
        XDestroyWindow(display_, probe);
        XSync(display_, False);
        return answered;
    }

    // Waits until the program that shows `window` has handled everything
    // the server handed it before now: it answers the window manager's ping
    // (_NET_WM_PING), sent now, in its turn, to the root window. False when
    // it did not answer. `meanwhile` runs at every look while it waits.
    bool programCaughtUp(Window window, const std::function<void()>& meanwhile = {})
    {
        // A connection of its own, which alone hears what goes to the root window.
        const XConnection listener = connectX(server_.display().toLatin1().constData());
        if (!listener)
            return false;
        Display* d = listener.get();
        const Window top = DefaultRootWindow(d);
        XSelectInput(d, top, StructureNotifyMask);
        const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
        const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
        const long stamp = ++pings_;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(ping);
        e.xclient.data.l[1] = stamp;
        e.xclient.data.l[2] = long(window);
        XSendEvent(d, window, False, NoEventMask, &e);
        XSync(d, False);
        return waitUntil(
            [&] {
                if (meanwhile)
                    meanwhile();
                XEvent reply;
                while (XCheckTypedWindowEvent(d, top, ClientMessage, &reply))
                    if (reply.xclient.message_type == protocols && Atom(reply.xclient.data.l[0]) == ping
                        && reply.xclient.data.l[1] == stamp)
                        return true;
                return false;
            },
            15000);
    }

    // Another program's window, mapped in front.
    Window openOtherWindow(const QRect& g)
    {
        const Window w =
            XCreateSimpleWindow(display_, root(), g.x(), g.y(), unsigned(g.width()), unsigned(g.height()), 0, 0, 0x808080);
        XStoreName(display_, w, "other program");
        XMapRaised(display_, w);
        XSync(display_, False);
        ownWindows_.push_back(w);
        return w;
    }

private:
    Window root() const { return DefaultRootWindow(display_); }

    // Whether the window manager has come far enough to frame a window. It
    // announces itself (_NET_SUPPORTING_WM_CHECK) before it listens, and a
    // window mapped meanwhile stays unmapped for good: a probe is mapped
    // again until one is framed.
    bool windowManagerAnswers()
    {
        if (longs(root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty())
            return false;
        const Window probe = XCreateSimpleWindow(display_, root(), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(display_, probe);
        XSync(display_, False);
        const bool framed = waitUntil([&] { return longs(probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).size() == 4; }, 2000);
        XDestroyWindow(display_, probe);
        XSync(display_, False);
        return framed;
    }

    std::vector<long> longs(Window w, const char* property, Atom type) { return windowLongs(display_, w, property, type); }

    // Top-level windows of programs: the window manager's list when one
    // runs, else the root window's children.
    std::vector<Window> clientWindows()
    {
        if (wmRunning_) {
            std::vector<Window> windows;
            for (long w : longs(root(), "_NET_CLIENT_LIST", XA_WINDOW))
                windows.push_back(Window(w));
            return windows;
        }
        return childWindows(display_, root());
    }

    bool isProgram(Window w) { return windowClass(display_, w).compare(QLatin1String("mipoview"), Qt::CaseInsensitive) == 0; }

    // Shows `see` every pixel of the screen's area, with its place.
    void visit(const QRect& area, const std::function<void(QPoint, QRgb)>& see)
    {
        const QRect r = area.intersected(QRect(QPoint(0, 0), screen_));
        if (r.isEmpty())
            return;
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), r.x(), r.y(), unsigned(r.width()), unsigned(r.height()),
                                  AllPlanes, ZPixmap);
        if (!image)
            return;
        for (int y = 0; y < r.height(); ++y) {
            for (int x = 0; x < r.width(); ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                see(r.topLeft() + QPoint(x, y), qRgb(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)));
            }
        }
        XDestroyImage(image);
    }

    XvfbServer server_;
    QSize screen_;
    QTemporaryDir home_;
    QProcess wm_;
    Display* display_ = nullptr;
    bool wmRunning_ = false;
    long pings_ = 0;
    std::vector<Window> ownWindows_;
};
