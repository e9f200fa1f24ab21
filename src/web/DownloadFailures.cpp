#include "web/DownloadFailures.h"

#include <QDir>
#include <QStringList>

namespace mipo::web {
namespace {

constexpr qsizetype MaxFailureLines = 10;

} // namespace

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
    case DownloadResult::Done:
    case DownloadResult::Cancelled: break;
    }
    return QStringLiteral("下载失败");
}

QStringList FailureNames(const QList<FailedFile>& failed)
{
    QStringList names;
    for (qsizetype i = 0; i < failed.size() && i < MaxFailureLines; ++i)
        names << QDir::toNativeSeparators(failed[i].path);
    return names;
}

QString FailureLines(const QList<FailedFile>& failed)
{
    QStringList lines;
    const QStringList names = FailureNames(failed);
    for (qsizetype i = 0; i < names.size(); ++i)
        lines << names[i] + QStringLiteral("（") + FailureCause(failed[i].cause) + QStringLiteral("）");
    if (failed.size() > MaxFailureLines)
        lines << QStringLiteral("……另有 %1 个文件").arg(failed.size() - MaxFailureLines);
    return lines.join(QLatin1Char('\n'));
}

QString FailureMessage(const QList<FailedFile>& failed)
{
    return QStringLiteral("以下文件没有下载成功：\n") + FailureLines(failed);
}

QString UnwritableFolderMessage(const QString& folder, const QList<FailedFile>& failed)
{
    QString text = QStringLiteral("无法在“") + folder
        + QStringLiteral("”目录下创建文件，下载已停止，其余文件都没有下载！\n"
                         "请确认这个目录存在并且可以写入。");
    if (!failed.isEmpty())
        text += QLatin1Char('\n') + FailureMessage(failed);
    return text;
}

} // namespace mipo::web
