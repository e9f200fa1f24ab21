#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// A private X server for the tests that need a real one: started on a free
// display number, named in DISPLAY while it lives, stopped afterwards. It
// dies with the test process, so a test that crashes leaves no server behind.
class XvfbServer {
public:
    // `screen` is Xvfb's WxHxDepth for screen 0.
    explicit XvfbServer(const QString& screen = QStringLiteral("640x480x24"));
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return !display_.isEmpty(); }
    // ":<number>", or empty when the server did not start.
    QString display() const { return display_; }

private:
    QProcess process_;
    QString display_;
    QByteArray previousDisplay_;
    bool hadDisplay_ = false;
};
