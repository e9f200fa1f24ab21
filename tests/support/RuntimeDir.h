#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <unistd.h>

// Qt and the web engine want a runtime folder of the user's; a test run
// without a session (CI, a plain shell) gets one of its own in the temporary
// folder, private to the user as the real one is.
inline void usePrivateRuntimeDir()
{
    if (std::getenv("XDG_RUNTIME_DIR"))
        return;
    const QByteArray dir = QDir::tempPath().toUtf8() + "/mipoview-test-runtime-" + QByteArray::number(getuid());
    QDir().mkpath(QString::fromUtf8(dir));
    QFile::setPermissions(QString::fromUtf8(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", dir.constData(), 1);
}

// What the program and the libraries under it keep in the user's cache
// folder (the emulator's code hint, GStreamer's plug-in registry) goes to a
// folder of the test runs' own, kept between runs as a user's cache is.
inline void usePrivateCacheDir()
{
    const QByteArray dir = QDir::tempPath().toUtf8() + "/mipoview-test-cache-" + QByteArray::number(getuid());
    QDir().mkpath(QString::fromUtf8(dir));
    QFile::setPermissions(QString::fromUtf8(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_CACHE_HOME", dir.constData(), 1);
}
