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

    // Where the desktop also looks for default applications: the system's
    // configuration and data folders, and the names of the running desktop
    // (lower case), whose own lists come first.
    struct SystemFolders {
        QStringList configDirs;
        QStringList dataDirs;
        QStringList desktops;
    };

    XdgAssociations(QString dataHome, QString configHome, QString executable, MimeCacheUpdate update = {},
                    SystemFolders system = {});
    // The current user's folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME or their
    // defaults), the system's ($XDG_CONFIG_DIRS, $XDG_DATA_DIRS), the
    // running desktop ($XDG_CURRENT_DESKTOP) and this program's executable.
    static XdgAssociations forCurrentUser();

    // The three types this program opens.
    static const QList<FileType>& fileTypes();
    // The type of an extension (".flv", any letter case); null for another.
    static const FileType* fileType(const QString& extension);
    static QString desktopId() { return QStringLiteral("mipoview.desktop"); }
    // The Exec line's command: the executable, quoted only where the desktop
    // entry format requires it, then the file argument.
    static QString execLine(const QString& executable);

    // Makes this program the default of the type and of its aliases; false
    // with a reason on failure.
    bool associate(const QString& extension, QString* error = nullptr);
    // The desktop opens the type, under each of its names, with this very
    // program: its entry is the default application, and that entry starts
    // this executable (a program moved since is not associated).
    bool isAssociated(const QString& extension) const;
    // The desktop id of the application the desktop opens a MIME type with,
    // by the desktop's rules: the first installed entry of the first
    // default-application list that names the type, else the first of the
    // programs listed for it; empty when there is none.
    QString defaultApplication(const QString& mimeType) const;

    QString desktopFile() const;
    QString mimePackageFile() const;
    QString mimeAppsFile() const;

private:
    bool writeDesktopEntry(const QStringList& mimeTypes, QString* error) const;
    bool writeMimePackage(const QList<FileType>& types, QString* error) const;
    // The default-application lists in the order the desktop reads them.
    QStringList mimeAppsLists() const;
    // The file of an installed desktop entry, empty when none is installed.
    QString installedEntry(const QString& desktopId) const;

    QString dataHome_, configHome_, executable_;
    MimeCacheUpdate updateCache_;
    SystemFolders system_;
};

} // namespace mipo::app
