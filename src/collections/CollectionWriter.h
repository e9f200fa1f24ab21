#pragma once

#include "collections/AlbumInfo.h"
#include "platform/NamedText.h"

#include <QString>
#include <functional>

namespace mipo::collections {

// Compiles a project (album fields, picture paths, item records) into a
// collection file.
class CollectionWriter {
public:
    // Called with the progress bar's new value and its maximum (3n + 7).
    using Progress = std::function<void(int value, int maximum)>;

    struct Result {
        bool ok = false;
        QString message;          // success or the reason for the failure, for the user
        platform::NamedText said; // the same, with the files it names
        // The target cannot take the collection (what stands there, its
        // folder, the disk, or it is one of the collection's own files):
        // another place may.
        bool targetRefused = false;
    };

    static inline const QString SuccessMessage = QStringLiteral("Mip绿色合成文件生成成功！");

    // The editor's checks before anything is asked or written: an album name,
    // at least one item, every item with a name and a file. Empty when the
    // project may be compiled, else the message to show.
    static QString CheckProject(const AlbumInfo& project);

    static int progressMaximum(int itemCount) { return 3 * itemCount + 7; }

    // Writes the collection to `target`. Every picture and item file is
    // checked to be readable first; the file is written beside the target
    // and renamed over it only when complete, so a failure leaves an older
    // file of that name as it was. A picture of 0 bytes is stored as absent.
    // A text the file cannot hold (AlbumInfo::codePageProblem) is refused.
    static Result Write(const AlbumInfo& project, const QString& target, const Progress& progress = {});
};

} // namespace mipo::collections
