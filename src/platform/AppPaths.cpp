/*
 * Finds the program's file, folder and name, either the real ones or a path set by
 * setExecutableFile, and turns stored texts into local paths. expand and programPath both end in
 * toLocal, so every path they return uses single "/" separators.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace mipo::platform {

namespace {

QString& executableOverride()
{
    // One override shared by every call; while it is empty, the real program file is used.
    static QString path;
    return path;
}

} // namespace

QString AppPaths::executableFile()
{
    if (!executableOverride().isEmpty())
        return executableOverride();
    return QCoreApplication::applicationFilePath();
}

QString AppPaths::programFolder()
{
    QString folder = QFileInfo(executableFile()).absolutePath();
    // The size check keeps the root "/" as it is.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString AppPaths::executableName()
{
    // The part before the last dot: "mipoview.exe" and "mipoview" are both "mipoview".
    const QString file = QFileInfo(executableFile()).fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps ".mipo" whole, and "a.b.exe" gives "a.b".
    return dot > 0 ? file.left(dot) : file;
}

void AppPaths::setExecutableFile(const QString& path)
{
    executableOverride() = path;
}

QString AppPaths::placeholder()
{
    return QStringLiteral("{程序所在目录}");
}

QString AppPaths::toLocal(const QString& path)
{
    QString out;
    out.reserve(path.size());
    for (QChar c : path) {
        if (c == QLatin1Char('\\'))
            c = QLatin1Char('/');
        // "a\\\\b//c" becomes "a/b/c".
        if (c == QLatin1Char('/') && out.endsWith(QLatin1Char('/')))
            continue;
        out += c;
    }
    return out;
}

QString AppPaths::expand(const QString& stored)
{
    return expand(stored, programFolder());
}

QString AppPaths::expand(const QString& stored, const QString& programFolder)
{
    QString text = stored;
    text.replace(placeholder(), programFolder);
    return toLocal(text);
}

QString AppPaths::programPath(const QString& relative)
{
    return toLocal(programFolder() + QLatin1Char('/') + relative);
}

} // namespace mipo::platform
