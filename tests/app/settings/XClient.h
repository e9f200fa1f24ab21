/*
 * Acts as a second X client on its own connection. `type` presses the held modifiers, taps the
 * key, then releases the modifiers in reverse order through XTest. `grab` takes a passive key grab
 * on the root window. `canGrab` tries a grab and releases it again, catching any server error.
 * Each action ends with XSync, so the server has handled it before the call returns.
 */
#pragma once

#include "support/XWindows.h"

#include <initializer_list>
#include <iterator>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Another X client: types keys through XTest, or holds a grab of its own.
class XClient {
public:
    bool connected() const { return display_ != nullptr; }

    void type(std::initializer_list<KeySym> held, KeySym key)
    {
        // Modifiers go down in the listed order. The loop below releases them in reverse, so the
        // key is tapped while every held modifier is down.
        for (KeySym modifier : held)
            fake(modifier, true);
        fake(key, true);
        fake(key, false);
        for (auto it = std::rbegin(held); it != std::rend(held); ++it)
            fake(*it, false);
        // Without the sync the fake events could still sit in the output buffer when a caller
        // checks what the other client received.
        XSync(display_.get(), False);
    }

    void toggle(KeySym lockKey) { type({}, lockKey); }

    void grab(KeySym key, unsigned modifiers)
    {
        XGrabKey(display_.get(), XKeysymToKeycode(display_.get(), key), modifiers, DefaultRootWindow(display_.get()), False, GrabModeAsync,
                 GrabModeAsync);
        XSync(display_.get(), False);
    }

    // True when the server lets this client grab the combination, i.e. no
    // one else holds it.
    bool canGrab(KeySym key, unsigned modifiers)
    {
        failed = false;
        // A captureless lambda converts to the plain function pointer Xlib wants, so it can only
        // report through the static flag. Each call resets the flag first.
        const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) {
            failed = true;
            return 0;
        });
        grab(key, modifiers);
        XUngrabKey(display_.get(), XKeysymToKeycode(display_.get(), key), modifiers, DefaultRootWindow(display_.get()));
        // Errors arrive asynchronously. Syncing before the old handler goes back makes a refused
        // grab reach this handler rather than the previous one.
        XSync(display_.get(), False);
        XSetErrorHandler(previous);
        return !failed;
    }

private:
    void fake(KeySym symbol, bool press) { XTestFakeKeyEvent(display_.get(), XKeysymToKeycode(display_.get(), symbol), press, 0); }

    static inline bool failed = false;
    XConnection display_ = connectX();
};
