#pragma once

#include "platform/OwnEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <unistd.h>

// A folder of the test runs' own in the temporary folder, "<name>-<uid>",
// private to the user as the user's own folders are.
inline QByteArray privateTestFolder(const char* name)
{
    const QByteArray dir = QDir::tempPath().toUtf8() + '/' + name + '-' + QByteArray::number(getuid());
    QDir().mkpath(QString::fromUtf8(dir));
    QFile::setPermissions(QString::fromUtf8(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

// Qt and the web engine want a runtime folder of the user's; a test run
// without a session (CI, a plain shell) gets one of its own.
inline void usePrivateRuntimeDir()
{
    if (std::getenv("XDG_RUNTIME_DIR"))
        return;
    setenv("XDG_RUNTIME_DIR", privateTestFolder("mipoview-test-runtime").constData(), 1);
}

// What the program and the libraries under it keep in the user's cache
// folder (the emulator's code hint, GStreamer's plug-in registry) goes to a
// folder of the test runs' own, kept between runs as a user's cache is.
inline void usePrivateCacheDir()
{
    setenv("XDG_CACHE_HOME", privateTestFolder("mipoview-test-cache").constData(), 1);
}

// What Qt and the sound library keep in the user's settings folder (the
// file dialog's history and column widths, the sound server's cookie) goes to
// a folder of the test runs' own, so that no run leaves anything in the
// user's own settings and none reads what another left there.
inline void usePrivateConfigDir()
{
    setenv("XDG_CONFIG_HOME", privateTestFolder("mipoview-test-config").constData(), 1);
}

// A benchmark program that drives windows without a display of its own:
// the private runtime and cache folders, and the offscreen platform unless
// the caller names one.
inline void useHeadlessBenchEnvironment()
{
    usePrivateRuntimeDir();
    usePrivateCacheDir();
    usePrivateConfigDir();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the program sets for itself before any thread, with the web
    // engine coming after the application.
    mipo::platform::setOwnEnvironment(false);
}
