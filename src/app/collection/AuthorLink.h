#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace mipo::app {

// The author's address on the album panel comes from inside a collection
// file, so it is only ever handed to the desktop's opener as one argument,
// and only when it is an http or https address.
class AuthorLink {
public:
    // Starts a program detached; true when it started.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    // The address to open, or empty when the text is no web address.
    static QString webAddress(const QString& text);
    // Opens the address with xdg-open; false when it is no web address or nothing started.
    static bool open(const QString& text);

    // Tests replace the launcher; returns the previous one.
    static Launcher installLauncher(Launcher launcher);
};

} // namespace mipo::app
