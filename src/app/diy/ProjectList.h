#pragma once

#include <QString>
#include <QStringList>

namespace mipo::app {

// The DIY page's list of project files.
class ProjectList {
public:
    // Entries for file names in list order: "01、name" ... "10、name", the
    // name in lower case with every ".pmi" removed.
    static QStringList entries(const QStringList& fileNames);
    // The project files (*.pmi, any case, hidden ones excepted) of a folder,
    // by name ignoring case; the folder is made when missing. A folder that
    // cannot be made or read gives nothing.
    static QStringList scan(const QString& folder);
    // The project file an entry's name (the part after "、") stands for. The
    // list shows names in lower case, so the folder is searched for the file
    // whose listed form matches; without one, the name with ".pmi" added.
    static QString fileFor(const QString& folder, const QString& listedName);
};

} // namespace mipo::app
