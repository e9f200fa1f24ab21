/*
 * Writes the registry entries that tie .mip, .flv and .swf to this program and combines them with
 * the desktop-side association from XdgAssociations. SetFileAssoc does the writes for one type and
 * collects failing paths without stopping. associate() runs it and the desktop half for one table
 * entry and turns both outcomes into one message. The icon reference, command and application name
 * all come from the running executable's path.
 */
#include "app/settings/FileAssociations.h"

#include "app/settings/XdgAssociations.h"
#include "platform/AppPaths.h"

#include <QFileInfo>

namespace mipo::app {

using platform::Registry;
using platform::RegStatus;

namespace {

const QString classesRoot = QStringLiteral("HKEY_CLASSES_ROOT\\");

QString quotedArgument(const QString& text)
{
    QString escaped = text;
    // Embedded double quotes get a backslash before the text is wrapped: x"y becomes "x\"y".
    escaped.replace(QLatin1String("\""), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

const QList<FileAssociations::Type>& FileAssociations::types()
{
    // A function-local static, built on the first call and shared afterwards; the icon indexes
    // 1..3 follow the table order.
    static const QList<Type> table{
        {QStringLiteral(".mip"), QStringLiteral("doveRov"), 1},
        {QStringLiteral(".flv"), QStringLiteral("dideVav"), 2},
        {QStringLiteral(".swf"), QStringLiteral("vazoZar"), 3},
    };
    return table;
}

QString FileAssociations::iconReference(int iconIndex)
{
    return platform::AppPaths::toLocal(platform::AppPaths::executableFile()) + QLatin1Char(',') + QString::number(iconIndex);
}

QString FileAssociations::openCommand()
{
    // No arg() is applied, so the stored command keeps a literal "%1" after the quoted executable.
    return quotedArgument(platform::AppPaths::toLocal(platform::AppPaths::executableFile())) + QStringLiteral(" \"%1\"");
}

QString FileAssociations::applicationName()
{
    return QFileInfo(platform::AppPaths::executableFile()).fileName();
}

QString FileAssociations::explorerKey(const QString& extension)
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\") + extension
        + QLatin1Char('\\');
}

QStringList FileAssociations::SetFileAssoc(Registry& registry, const QString& extension, const QString& progId,
                                           const QString& iconReference)
{
    QStringList failed;
    // write counts any status other than Ok as a failure.
    const auto write = [&](const QString& path, const QString& value) {
        if (registry.RegWrite(path, value) != RegStatus::Ok)
            failed << path;
    };
    // erase counts only Failed, so a value that was not there to delete is no failure.
    const auto erase = [&](const QString& path) {
        if (registry.RegDelete(path) == RegStatus::Failed)
            failed << path;
    };
    const QString explorer = explorerKey(extension);
    // Every step runs even after a failure, so one call reports all failing paths.
    write(classesRoot + extension + QLatin1Char('\\'), progId);
    write(classesRoot + progId + QLatin1Char('\\'), QStringLiteral("mipoPlay"));
    write(classesRoot + progId + QStringLiteral("\\DefaultIcon\\"), iconReference);
    write(classesRoot + progId + QStringLiteral("\\shell\\open\\command\\"), openCommand());
    // The old Application value is deleted before the new one is written.
    erase(explorer + QStringLiteral("Application"));
    write(explorer + QStringLiteral("Application"), applicationName());
    // The store removes values, not keys: clear what an open-with list holds.
    erase(explorer + QStringLiteral("OpenWithList\\a"));
    erase(explorer + QStringLiteral("OpenWithList\\MRUList"));
    write(explorer + QStringLiteral("OpenWithList\\a"), applicationName());
    return failed;
}

QString FileAssociations::associate(Registry& registry, XdgAssociations& xdg, const Type& type)
{
    QStringList problems;
    const QStringList failed = SetFileAssoc(registry, type.extension, type.progId, iconReference(type.iconIndex));
    if (!failed.isEmpty())
        problems << QStringLiteral("%1：无法写入设置（%2）").arg(type.extension, registry.failureText());
    QString error;
    // The desktop half is tried even when the registry half failed.
    if (!xdg.associate(type.extension, &error))
        problems << QStringLiteral("%1：%2").arg(type.extension, error);
    // Empty only when both halves succeeded; otherwise one line per problem.
    return problems.join(QLatin1Char('\n'));
}

} // namespace mipo::app
