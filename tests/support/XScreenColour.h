#pragma once

#include <QColor>
#include <QString>

// Reads the pixels of an X display's screen, for the tests and benchmarks
// that wait for a program to put a known colour on the screen.
class XScreenColour {
public:
    // `display` is ":<number>"; isOpen() says whether it could be opened.
    explicit XScreenColour(const QString& display);
    ~XScreenColour();

    XScreenColour(const XScreenColour&) = delete;
    XScreenColour& operator=(const XScreenColour&) = delete;

    bool isOpen() const { return display_ != nullptr; }
    // The share (0 to 1) of the screen, sampled every `step` pixels each
    // way, whose colour is within `tolerance` of `colour` on every channel.
    double share(const QColor& colour, int tolerance = 24, int step = 8) const;
    // Polls until at least `minShare` of the screen shows the colour; false
    // when `timeoutMs` passed first.
    bool waitFor(const QColor& colour, double minShare, int timeoutMs, int pollMs = 5) const;

private:
    struct _XDisplay* display_ = nullptr;
};
