/*
 * Wraps the platform file dialogs in a text protocol. The open dialog returns either one path, or
 * a folder and file names joined by kMultiSeparator, or kCancelled, and selectedPaths turns such
 * an answer back into full paths. Each dialog first maps the stored start folder to an existing
 * local folder, falling back to the home folder, and converts a "|"-separated filter text into the
 * dialog's own filter list.
 */
#include "app/window/qorCD.h"

#include "platform/AppPaths.h"
#include "platform/gui/FileDialogs.h"

#include <QDir>
#include <QFileInfo>

namespace mipo::app::qorCD {

namespace {

// Callers pass folders as stored, often Windows ones such as "D:\"; a
// folder that does not exist here starts the dialog in the home folder.
QString localFolder(const QString& initialFolder)
{
    const QString local = platform::AppPaths::expand(initialFolder);
    // A relative path or one that does not exist both lead to the home folder.
    if (QDir::isAbsolutePath(local) && QFileInfo(local).isDir())
        return local;
    return QDir::homePath();
}

} // namespace

QStringList dialogFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Pairs are read two parts at a time, and an unpaired trailing part is dropped:
    // "Video|*.flv;*.mp4" gives "Video (*.flv *.mp4)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out;
}

QString MultiSelectResult(const QStringList& chosenPaths)
{
    if (chosenPaths.size() == 1)
        return chosenPaths.constFirst();
    // The list must not be empty; every name is joined under the first file's folder, so
    // ["/a/x.flv","/a/y.flv"] gives "/a#|#x.flv#|#y.flv".
    QString folder = QFileInfo(chosenPaths.constFirst()).absolutePath();
    QStringList parts{folder};
    for (const QString& path : chosenPaths)
        parts << QFileInfo(path).fileName();
    return parts.join(kMultiSeparator);
}

QStringList selectedPaths(const QString& answer)
{
    if (answer.isEmpty() || answer == kCancelled)
        return {};
    if (!answer.contains(kMultiSeparator))
        return {answer};
    const QStringList parts = answer.split(kMultiSeparator);
    QString folder = parts.constFirst();
    // A separator is added only when the folder has none, so "/a#|#x.flv" gives "/a/x.flv".
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    QStringList paths;
    for (qsizetype i = 1; i < parts.size(); ++i)
        paths << folder + parts[i];
    return paths;
}

QString BrowseFolder(QWidget* owner, const QString& title, const QString& startFolder)
{
    return platform::FileDialogs::current().browseFolder(owner, title, localFolder(startFolder)).value_or(QString());
}

QString ShowOpen(QWidget* owner, const QString& filter, const QString& /*unused*/, const QString& initialFolder)
{
    const auto chosen = platform::FileDialogs::current().openFiles(owner, QStringLiteral("打开文件"), dialogFilters(filter),
                                                                   localFolder(initialFolder));
    // A dialog closed without a choice, or one that returns an empty list, counts as cancelled.
    if (!chosen || chosen->isEmpty())
        return kCancelled;
    return MultiSelectResult(*chosen);
}

QString ShowSave(QWidget* owner, const QString& filter, const QString& defaultName, const QString& initialFolder, int filterIndex)
{
    const auto chosen = platform::FileDialogs::current().saveFile(owner, QStringLiteral("保存文件"), dialogFilters(filter),
                                                                  filterIndex, defaultName, localFolder(initialFolder));
    if (!chosen || chosen->isEmpty())
        return kCancelled;
    return *chosen;
}

} // namespace mipo::app::qorCD
