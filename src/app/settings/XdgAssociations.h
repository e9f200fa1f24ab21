#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace mipo::app {

// Makes the desktop open files with this program: a desktop entry for it,
// the user's default-application entries and, for the collection type that
// only this program knows, a MIME package, all under the user's XDG data and
// configuration folders. Types the system already knows (FLV, SWF) are only
// associated, never defined again.
class XdgAssociations {
public:
    struct FileType {
        QString extension;     // ".mip"
        QStringList mimeTypes; // the type's name and the aliases that tools report for it
        bool ownType;          // defined by this program's MIME package
    };

    // Rebuilds the MIME cache of a data folder's "mime" folder; returns
    // false when that failed. The default runs update-mime-database when it
    // is installed.
    using MimeCacheUpdate = std::function<bool(const QString& mimeFolder)>;

    XdgAssociations(QString dataHome, QString configHome, QString executable, MimeCacheUpdate update = {});
    // The current user's folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME or their
    // defaults) and this program's executable.
    static XdgAssociations forCurrentUser();

    // The three types this program opens.
    static const QList<FileType>& fileTypes();
    static QString desktopId() { return QStringLiteral("mipoview.desktop"); }
    // The Exec line's command: the executable, quoted only where the desktop
    // entry format requires it, then the file argument.
    static QString execLine(const QString& executable);

    // Makes this program the default of the type and of its aliases; false
    // with a reason on failure.
    bool associate(const QString& extension, QString* error = nullptr);
    // Takes back what associate() wrote for the type.
    bool dissociate(const QString& extension, QString* error = nullptr);
    // This program is the default application of the type and its aliases.
    bool isAssociated(const QString& extension) const;

    QString desktopFile() const;
    QString mimePackageFile() const;
    QString mimeAppsFile() const;

private:
    bool change(const QString& extension, bool associate, QString* error);
    bool writeDesktopEntry(const QStringList& mimeTypes, QString* error) const;
    bool writeMimePackage(const QList<FileType>& types, QString* error) const;

    QString dataHome_, configHome_, executable_;
    MimeCacheUpdate updateCache_;
};

} // namespace mipo::app
