#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Points the user's data folder ($XDG_DATA_HOME) at a fresh folder of the
// test's while it lives, so that kept pictures never land in the user's own.
class PrivateDataHome {
public:
    PrivateDataHome() { qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path())); }
    ~PrivateDataHome()
    {
        if (old_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", old_);
    }
    PrivateDataHome(const PrivateDataHome&) = delete;
    PrivateDataHome& operator=(const PrivateDataHome&) = delete;

    QString path() const { return dir_.path(); }

private:
    QByteArray old_ = qgetenv("XDG_DATA_HOME");
    QTemporaryDir dir_;
};
