/*
 * Turns the files a download run could not fetch into the text the user reads. Each cause becomes
 * a few words, and each file becomes one line holding its native path and cause. Those lines are
 * then framed either as the end of a run with failures or as a run stopped at a folder that takes
 * no file. AddFailures keeps the list free of repeated paths.
 */
#include "web/DownloadFailures.h"

#include <QDir>
#include <algorithm>

namespace mipo::web {

QString FailureCause(platform::DownloadResult cause)
{
    using platform::DownloadResult;
    switch (cause) {
    case DownloadResult::NotFound: return QStringLiteral("找不到文件");
    case DownloadResult::ServerError: return QStringLiteral("服务器出错");
    case DownloadResult::CutShort: return QStringLiteral("下载不完整");
    case DownloadResult::NoAnswer: return QStringLiteral("服务器无响应");
    case DownloadResult::CannotWrite: return QStringLiteral("无法写入");
    case DownloadResult::BadAddress: return QStringLiteral("下载地址无效");
    // Done and Cancelled are no failure causes, so they and any other value fall through to the
    // general wording below.
    case DownloadResult::Done:
    case DownloadResult::Cancelled: break;
    }
    return QStringLiteral("下载失败");
}

platform::NamedText FailureLines(const QList<FailedFile>& failed)
{
    QList<platform::NamedText> lines;
    // A known detail follows the cause after a full-width colon; an empty detail leaves just
    // "（cause）".
    for (const FailedFile& f : failed)
        lines << platform::NamedText()
                     .name(QDir::toNativeSeparators(f.path))
                     .say(f.detail.isEmpty() ? QStringLiteral("（%1）").arg(FailureCause(f.cause))
                                             : QStringLiteral("（%1：%2）").arg(FailureCause(f.cause), f.detail));
    return platform::listLines(lines);
}

platform::NamedText FailureMessage(const QList<FailedFile>& failed)
{
    return platform::NamedText(QStringLiteral("以下文件没有下载成功：\n")).add(FailureLines(failed));
}

platform::NamedText UnwritableFolderMessage(const QString& folder, const QString& cause, const QList<FailedFile>& failed)
{
    platform::NamedText text = platform::NamedText(QStringLiteral("无法在“"))
                                   .name(folder)
                                   .say(QStringLiteral("”目录下创建文件%1，下载已停止，其余文件都没有下载！\n"
                                                       "请确认这个目录存在并且可以写入。")
                                            .arg(cause.isEmpty() ? QString() : QStringLiteral("（%1）").arg(cause)));
    // A folder stop before any failure ends at the folder text, without an empty failure heading.
    if (!failed.isEmpty())
        text.say(QStringLiteral("\n")).add(FailureMessage(failed));
    return text;
}

void AddFailures(QList<FailedFile>& failed, const QList<FailedFile>& more)
{
    for (const FailedFile& file : more) {
        // Only the path is compared, so the first entry for a path keeps its cause and detail and
        // later ones are dropped. As failed grows during the loop, repeats inside more itself are
        // also caught.
        if (std::none_of(failed.cbegin(), failed.cend(), [&file](const FailedFile& f) { return f.path == file.path; }))
            failed.append(file);
    }
}

} // namespace mipo::web
