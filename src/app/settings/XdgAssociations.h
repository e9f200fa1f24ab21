#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace mipo::app {

// Makes the desktop open files with this program: a desktop entry for it, a
// MIME package naming the extensions, and the user's default-application
// entries, all under the user's XDG data and configuration folders.
class XdgAssociations {
public:
    struct FileType {
        QString extension; // ".mip"
        QString mimeType;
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
    // The Exec line's command: the executable quoted for the desktop entry
    // format, then the file argument.
    static QString execLine(const QString& executable);

    // Makes this program the type's default; false with a reason on failure.
    bool associate(const QString& extension, QString* error = nullptr);
    // Takes back what associate() wrote for the type.
    bool dissociate(const QString& extension, QString* error = nullptr);
    // This program is the type's default application.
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
