#pragma once

#include "platform/Registry.h"

#include <QList>
#include <QString>

namespace mipo::app {

class XdgAssociations;

// The three file types the settings page can tie to this program and their
// entries, in the program's registry and on the desktop. The page's check
// boxes read back what the desktop really uses (XdgAssociations).
class FileAssociations {
public:
    struct Type {
        QString extension; // ".mip"
        QString progId;    // "doveRov"
        int iconIndex;     // 1
    };

    static const QList<Type>& types();

    // This program's icon reference for an icon index: the executable's
    // path, "," and the index.
    static QString iconReference(int iconIndex);
    // The open command: the executable and the file, each quoted.
    static QString openCommand();
    // What the per-user extension entries name: the executable's file name.
    static QString applicationName();

    // Writes the entries of one type in order; returns the paths whose write
    // failed (a value that was not there to delete is no failure).
    static QStringList SetFileAssoc(platform::Registry& registry, const QString& extension, const QString& progId,
                                    const QString& iconReference);

    // Both halves for one type: the registry entries and the desktop's own
    // files. Returns an empty text on success, else what went wrong.
    static QString associate(platform::Registry& registry, XdgAssociations& xdg, const Type& type);

    static QString question() { return QStringLiteral("是否要设置文件关联？（是/否）"); }
    static QString failureMessage(const QString& details) { return QStringLiteral("文件关联设置失败：\n%1").arg(details); }

    static QString explorerKey(const QString& extension);
};

} // namespace mipo::app
