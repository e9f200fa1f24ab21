#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

// Points the system temporary folder ($TMPDIR) at a fresh folder of the
// test's while it lives, so that nothing lands in the user's own.
class PrivateTempFolder {
public:
    PrivateTempFolder() { qputenv("TMPDIR", QFile::encodeName(dir_.path())); }
    ~PrivateTempFolder()
    {
        if (old_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old_);
    }
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // The program's per-user folder in it.
    QString perUser() const { return QDir::tempPath() + QStringLiteral("/mipoview-") + QString::number(::getuid()); }

private:
    QByteArray old_ = qgetenv("TMPDIR");
    QTemporaryDir dir_;
};
