/*
 * Turns combinations into system-wide key presses. create() returns what an installed factory
 * makes, or else an X11HotKey. X11HotKey opens its own X display on its first registration, reads
 * which modifier bits NumLock and Alt sit on, and grabs each combination on the root window once
 * per lock state. A QSocketNotifier on that connection calls readEvents, which drains the X queue
 * and emits pressed for each grab matched. grabs_ records id, key code and mask for matching and
 * for later release, and the destructor releases every grab before the connection closes.
 */
#include "platform/gui/HotKey.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <functional>

#ifdef MIPO_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace mipo::platform {
namespace {

// Empty until installFactory stores a function; create() tests it on every call.
std::function<std::unique_ptr<HotKey>()>& factory()
{
    static std::function<std::unique_ptr<HotKey>()> make;
    return make;
}

// With WAYLAND_DISPLAY set and no DISPLAY there is no X server to open, even if Qt itself runs on
// another platform plugin.
bool waylandSession()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY");
}

#ifdef MIPO_HAVE_X11
// Xlib reports a refused grab asynchronously through the process-wide error
// handler; registration installs this one around its own requests only.
int lastXError = 0;
// Returns instead of ending the process, as Xlib's default handler would on a refused grab;
// registerHotKey reads lastXError after its XSync.
int rememberXError(Display*, XErrorEvent* event)
{
    lastXError = event->error_code;
    return 0;
}

// Letters map to lower-case keysyms ('C', 67, gives XK_a + 2 = XK_c), digits to XK_0..XK_9, and
// 112..123 to XK_F1..XK_F12 (115 gives XK_F4); anything else is NoSymbol, which registerHotKey
// reports as a missing key.
KeySym keySymFor(int virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + (virtualKey - '0');
    if (virtualKey >= 112 && virtualKey <= 123)
        return XK_F1 + (virtualKey - 112);
    return NoSymbol;
}

// The modifier bit that a key (NumLock, Alt) sits on in this server's map.
unsigned maskOfKey(Display* display, KeySym symbol, unsigned fallback)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    XModifierKeymap* map = XGetModifierMapping(display);
    // Key code 0 means the keysym is on no key of this keyboard.
    if (!map || code == 0) {
        if (map)
            XFreeModifiermap(map);
        return fallback;
    }
    unsigned mask = 0;
    // The map has eight rows (Shift, Lock, Control, Mod1..Mod5) of max_keypermod key codes; the
    // first row holding the key wins, so a hit in row 4 gives 1 << 4, Mod2Mask.
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[modifier * map->max_keypermod + k] == code) {
                mask = 1u << modifier;
                break;
            }
    XFreeModifiermap(map);
    return mask ? mask : fallback;
}
#endif

} // namespace

std::unique_ptr<HotKey> HotKey::create()
{
    if (factory())
        return factory()();
    return std::make_unique<X11HotKey>();
}

void HotKey::installFactory(std::function<std::unique_ptr<HotKey>()> make)
{
    factory() = std::move(make);
}

// ---- X11 ----

struct X11HotKey::Grab {
    int id;
    unsigned keyCode;
    unsigned modifiers;
};

#ifdef MIPO_HAVE_X11
struct X11HotKey::Connection {
    Display* display = nullptr;
    Window root = 0;
    unsigned numLockMask = 0;
    // Replaced by the lookup in ensureConnection; Mod1Mask stays only when Alt_L is on no
    // modifier.
    unsigned altMask = Mod1Mask;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection()
    {
        // The notifier goes first so it never watches the socket of a closed display.
        notifier.reset();
        if (display)
            XCloseDisplay(display);
    }

    // Every NumLock/CapsLock state the key must work in.
    std::vector<unsigned> lockVariants() const
    {
        // With NumLock on Mod2 this gives {0, Lock, Mod2, Mod2|Lock}, four grabs per combination;
        // with no NumLock bit, or NumLock on Lock itself, only the first two.
        std::vector<unsigned> variants{0, LockMask};
        if (numLockMask && numLockMask != LockMask) {
            variants.push_back(numLockMask);
            variants.push_back(numLockMask | LockMask);
        }
        return variants;
    }
};
#else
struct X11HotKey::Connection { };
#endif

X11HotKey::X11HotKey() = default;

X11HotKey::~X11HotKey()
{
    // unregisterHotKey erases the front grab each pass, so the loop ends; it runs while
    // connection_ is still open so the ungrabs reach the server.
    while (!grabs_.empty())
        unregisterHotKey(grabs_.front().id);
}

bool X11HotKey::ensureConnection()
{
#ifdef MIPO_HAVE_X11
    // A failed attempt leaves connection_ empty, so the next registration tries again.
    if (connection_)
        return true;
    if (waylandSession()) {
        error_ = QStringLiteral("当前桌面是Wayland会话，无法注册全局热键。");
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        error_ = QStringLiteral("找不到X11显示，无法注册全局热键。");
        return false;
    }
    auto connection = std::make_unique<Connection>();
    connection->display = display;
    connection->root = DefaultRootWindow(display);
    connection->numLockMask = maskOfKey(display, XK_Num_Lock, 0);
    connection->altMask = maskOfKey(display, XK_Alt_L, Mod1Mask);
    connection->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    // Fires when the X socket has data to read.
    connect(connection->notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    connection_ = std::move(connection);
    return true;
#else
    error_ = QStringLiteral("此版本不支持X11，无法注册全局热键。");
    return false;
#endif
}

bool X11HotKey::registerHotKey(int id, int modifiers, int virtualKey)
{
    // Cleared first so errorText() describes only this call; an unchanged re-registration returns
    // with it empty.
    error_.clear();
    if (!ensureConnection())
        return false;
#ifdef MIPO_HAVE_X11
    Display* display = connection_->display;
    const KeySym symbol = keySymFor(virtualKey);
    const KeyCode keyCode = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (keyCode == 0) {
        error_ = QStringLiteral("键盘上没有这个按键，无法注册全局热键。");
        return false;
    }
    unsigned mask = 0;
    // Flags combine: modifiers 3 (Alt and Ctrl) give altMask | ControlMask.
    if (modifiers & ModAlt)
        mask |= connection_->altMask;
    if (modifiers & ModControl)
        mask |= ControlMask;
    if (modifiers & ModShift)
        mask |= ShiftMask;

    const auto old = std::find_if(grabs_.begin(), grabs_.end(), [id](const Grab& g) { return g.id == id; });
    // The id already holds exactly this grab, so no request is sent.
    if (old != grabs_.end() && old->keyCode == keyCode && old->modifiers == mask)
        return true;

    // Errors of earlier requests arrive now, before lastXError is reset, and are not taken for a
    // refusal of this grab.
    XSync(display, False);
    lastXError = 0;
    const auto previous = XSetErrorHandler(rememberXError);
    for (unsigned variant : connection_->lockVariants())
        XGrabKey(display, keyCode, mask | variant, connection_->root, False, GrabModeAsync, GrabModeAsync);
    // Waits for the server to answer every grab, so a refusal reaches rememberXError while it is
    // installed.
    XSync(display, False);
    const bool refused = lastXError != 0;
    if (refused) {
        // Release whatever part of the set the server did give us.
        for (unsigned variant : connection_->lockVariants())
            XUngrabKey(display, keyCode, mask | variant, connection_->root);
        XSync(display, False);
    }
    XSetErrorHandler(previous);
    // XSync can move events off the socket into Xlib's queue, where the notifier no longer sees
    // them; draining here keeps a press from waiting for the next one.
    readEvents();
    if (refused) {
        error_ = QStringLiteral("该组合键已被其他程序占用，无法注册全局热键。");
        return false;
    }
    // The old combination goes only once the new one is held, so a refused
    // change never leaves the window without its key.
    unregisterHotKey(id);
    grabs_.push_back(Grab{id, keyCode, mask});
    return true;
#else
    (void)modifiers;
    (void)virtualKey;
    return false;
#endif
}

void X11HotKey::unregisterHotKey(int id)
{
    const auto found = std::find_if(grabs_.begin(), grabs_.end(), [id](const Grab& g) { return g.id == id; });
    if (found == grabs_.end())
        return;
#ifdef MIPO_HAVE_X11
    if (connection_) {
        for (unsigned variant : connection_->lockVariants())
            XUngrabKey(connection_->display, found->keyCode, found->modifiers | variant, connection_->root);
        // Sends the ungrabs without waiting for the server's answer.
        XFlush(connection_->display);
    }
#endif
    grabs_.erase(found);
}

void X11HotKey::readEvents()
{
#ifdef MIPO_HAVE_X11
    if (!connection_)
        return;
    Display* display = connection_->display;
    const unsigned meaningful = ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
    std::vector<int> hits;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress)
            continue;
        // NumLock and CapsLock bits are stripped to match the stored mask: Ctrl+F4 with NumLock on
        // Mod2 arrives as Control|Mod2 and matches a grab of ControlMask.
        const unsigned state = event.xkey.state & meaningful & ~(connection_->numLockMask | LockMask);
        for (const Grab& grab : grabs_)
            if (grab.keyCode == event.xkey.keycode && grab.modifiers == state)
                hits.push_back(grab.id);
    }
    // Emitted only after the queue is drained: a receiver may open a modal
    // box, and its loop would come back here.
    for (int id : hits)
        emit pressed(id);
#endif
}

} // namespace mipo::platform
