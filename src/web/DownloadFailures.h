#pragma once

#include "platform/DownloadFile.h"
#include "platform/NamedText.h"

#include <QList>
#include <QString>

namespace mipo::web {

// A file of a download run that did not arrive, and why.
struct FailedFile {
    QString path;
    platform::DownloadResult cause = platform::DownloadResult::NoAnswer;
    // Why a file that could not be written could not, in the user's words
    // ("这是一个文件夹"); empty when that is not known.
    QString detail;
    friend bool operator==(const FailedFile&, const FailedFile&) = default;
};

// What the user reads about them: the cause in a few words.
QString FailureCause(platform::DownloadResult cause);
// One line a file, "path（cause）" or "path（cause：detail）", listed as every box lists files
// (platform::listLines).
platform::NamedText FailureLines(const QList<FailedFile>& failed);
// What the end of a queue run with failures says.
platform::NamedText FailureMessage(const QList<FailedFile>& failed);
// What a queue run stopped by a folder that takes no file says: the folder
// and why (a write cause, or empty), then the files that failed before, as
// FailureMessage names them.
platform::NamedText UnwritableFolderMessage(const QString& folder, const QString& cause, const QList<FailedFile>& failed);
// Adds the files of more that failed is not naming yet: each file is named once.
void AddFailures(QList<FailedFile>& failed, const QList<FailedFile>& more);

} // namespace mipo::web
