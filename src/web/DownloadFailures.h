#pragma once

#include "platform/DownloadFile.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mipo::web {

// A file of a download run that did not arrive, and why.
struct FailedFile {
    QString path;
    platform::DownloadResult cause = platform::DownloadResult::NoAnswer;
    friend bool operator==(const FailedFile&, const FailedFile&) = default;
};

// What the user reads about them: the cause in a few words.
QString FailureCause(platform::DownloadResult cause);
// One line a file, "path（cause）", at most ten of them and then how many
// more there are.
QString FailureLines(const QList<FailedFile>& failed);
// The files those lines name, as they name them.
QStringList FailureNames(const QList<FailedFile>& failed);
// What the end of a queue run with failures says.
QString FailureMessage(const QList<FailedFile>& failed);
// What a queue run stopped by a folder that takes no file says: the folder,
// then the files that failed before, as FailureMessage names them.
QString UnwritableFolderMessage(const QString& folder, const QList<FailedFile>& failed);

} // namespace mipo::web
