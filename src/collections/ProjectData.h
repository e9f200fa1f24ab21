#pragma once

#include "collections/AlbumInfo.h"
#include "platform/RegularFile.h"

#include <QByteArray>
#include <QString>

namespace mipo::collections {

// The project file (.pmi): the album text enciphered whole, nothing else.
class ProjectData {
public:
    static inline const QString MissingMessage = QStringLiteral("所选合集文件已经不存在！");
    static inline const QString SavedMessage = QStringLiteral("保存成功！");
    static inline const QString SaveFailedMessage = QStringLiteral("保存失败！");
    // Far beyond any project the editor makes; keeps a stray huge file from
    // being read into memory whole.
    static constexpr qint64 MaxFileSize = 64 << 20;

    static QByteArray encode(const AlbumInfo& album);
    // No value when the bytes do not hold an album text.
    static std::optional<AlbumInfo> decode(const QByteArray& bytes);

    struct SaveResult {
        bool ok = false;
        QString message; // SavedMessage, SaveFailedMessage, or why the text cannot be stored
        QString detail;  // why it failed, in the user's words ("这是一个文件夹")
    };
    // Replaces the file only once the new content is completely written; a
    // text the file cannot hold (AlbumInfo::codePageProblem) writes nothing,
    // and so does a path where no file may be written (platform::WriteFailure).
    static SaveResult Save(const QString& path, const AlbumInfo& album);

    struct OpenResult {
        bool ok = false;
        // What stands at the path when it is no file to read; None for one
        // that was read, damaged or not.
        platform::FileProblem problem = platform::FileProblem::None;
        // Says the problem as a collection's box does (a missing project in
        // the page's own words), a damaged one too; empty when ok.
        QString message;
        AlbumInfo album;
    };
    static OpenResult Open(const QString& path);

    // The visible item list's text for record i (0-based): the number with a
    // leading zero below 10, "、", and the item name after its last "\" and
    // before its first ".".
    static QString listEntryText(int i, const QString& record);
};

} // namespace mipo::collections
