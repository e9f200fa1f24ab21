#include "platform/gui/X11Windows.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A private X server and a connection of the test's own to it.
class PrivateX {
public:
    PrivateX()
        : server_(QStringLiteral("320x240x24"))
    {
        if (server_.running())
            dpy = XOpenDisplay(nullptr);
    }
    ~PrivateX()
    {
        if (dpy)
            XCloseDisplay(dpy);
    }

    // A mapped top-level window with a UTF-8 title that accepts WM_DELETE_WINDOW.
    Window window(const char* utf8Title)
    {
        const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 50, 50, 0, 0, 0);
        Xutf8SetWMProperties(dpy, w, utf8Title, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
        const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
        XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8Title), int(strlen(utf8Title)));
        Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(dpy, w, &del, 1);
        XMapWindow(dpy, w);
        XSync(dpy, False);
        return w;
    }

    // The next client message that reaches this connection, or none within the time.
    std::optional<XClientMessageEvent> nextClientMessage(int ms)
    {
        XSync(dpy, False);
        std::optional<XClientMessageEvent> message;
        waitUntil(
            [&] {
                while (!message && XPending(dpy)) {
                    XEvent e;
                    XNextEvent(dpy, &e);
                    if (e.type == ClientMessage)
                        message = e.xclient;
                }
                return message.has_value();
            },
            ms);
        return message;
    }

    // Whether no client message has reached the window before now. The
    // program ends its connection, and with it all it asked of the server,
    // before it returns: a mark sent to the window now comes after any
    // message of its, so the first message here is the mark unless it sent one.
    bool noMessageBefore(Window w)
    {
        const Atom mark = XInternAtom(dpy, "MIPO_TEST_MARK", False);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = mark;
        e.xclient.format = 32;
        XSendEvent(dpy, w, False, NoEventMask, &e);
        const auto first = nextClientMessage(1000);
        return first && first->message_type == mark;
    }

    Display* dpy = nullptr;

private:
    XvfbServer server_;
};

TEST(WindowClose, WithoutAWindowManagerTheWindowItselfIsAskedToClose)
{
    PrivateX x;
    ASSERT_NE(x.dpy, nullptr) << "Xvfb did not start";
    const Window other = x.window("derever");
    const Window updater = x.window("derever升级程序");
    (void)other;

    EXPECT_FALSE(mipo::platform::closeTopLevelWindow(QStringLiteral("DEREVER升级程序")));
    EXPECT_FALSE(mipo::platform::closeTopLevelWindow(QStringLiteral("derever升级")));
    EXPECT_TRUE(x.noMessageBefore(updater)) << "no message for a title that differs";

    EXPECT_TRUE(mipo::platform::closeTopLevelWindow(QStringLiteral("derever升级程序")));
    const auto m = x.nextClientMessage(1000);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->window, updater);
    EXPECT_EQ(m->message_type, XInternAtom(x.dpy, "WM_PROTOCOLS", False));
    EXPECT_EQ(Atom(m->data.l[0]), XInternAtom(x.dpy, "WM_DELETE_WINDOW", False));
}

TEST(WindowClose, AWindowManagerIsAskedToCloseTheWindow)
{
    PrivateX x;
    ASSERT_NE(x.dpy, nullptr) << "Xvfb did not start";
    const Window updater = x.window("derever升级程序");
    // This connection plays the window manager: it lists the window and
    // receives the requests sent to the root.
    const Window root = DefaultRootWindow(x.dpy);
    unsigned long list[] = {updater};
    XChangeProperty(x.dpy, root, XInternAtom(x.dpy, "_NET_CLIENT_LIST", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list), 1);
    XSelectInput(x.dpy, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(x.dpy, False);

    EXPECT_TRUE(mipo::platform::closeTopLevelWindow(QStringLiteral("derever升级程序")));
    const auto m = x.nextClientMessage(1000);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->window, updater);
    EXPECT_EQ(m->message_type, XInternAtom(x.dpy, "_NET_CLOSE_WINDOW", False));
}

TEST(WindowClose, NoDisplayDoesNothing)
{
    const QByteArray old = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    EXPECT_FALSE(mipo::platform::closeTopLevelWindow(QStringLiteral("derever升级程序")));
    if (!old.isEmpty())
        qputenv("DISPLAY", old);
}

} // namespace
