/*
 * Describes the four folders in one table of registry value name, default text, browse title and
 * field label, indexed by the Folder enum. store writes the trimmed text under the value's
 * registry path, and load answers nothing on any failed read. prepareFolder runs before store: it
 * expands the placeholder, refuses a non-absolute path, makes the folder and tests that it takes a
 * new file. An empty answer from prepareFolder lets the text be stored.
 */
#include "app/settings/FolderSettings.h"

#include "platform/AppPaths.h"
#include "platform/MadeFolder.h"
#include "platform/WrittenFile.h"

#include <QDir>
#include <QFileInfo>
#include <array>

namespace mipo::app {

const FolderSettings::Info& FolderSettings::info(Folder folder)
{
    // The design texts lie under the program folder.
    static const QString program = platform::AppPaths::placeholder();
    // The rows follow the enum order GCML, MIP, XZML, ZDONE, because at() indexes by the enum
    // value. The table is built once, on the first call, so the placeholder is read only once.
    static const std::array<Info, 4> table{{
        {QStringLiteral("GCML"), program + QStringLiteral("\\pmi"), QStringLiteral("选择默认工程保存目录"),
         QStringLiteral("工程保存目录")},
        {QStringLiteral("MIP"), program + QStringLiteral("\\mip"), QStringLiteral("选MIP生成保存目录"),
         QStringLiteral("MIP生成目录")},
        {QStringLiteral("XZML"), program + QStringLiteral("\\download"), QStringLiteral("选择默认下载保存目录"),
         QStringLiteral("下载保存目录")},
        {QStringLiteral("ZDONE"), QString(), QStringLiteral("选择固定目录（一）"), QStringLiteral("自定义目录")},
    }};
    return table.at(folder);
}

QString FolderSettings::question(Folder folder)
{
    return QStringLiteral("是否重设“%1”？（是/否）").arg(info(folder).field);
}

QString FolderSettings::registryPath(const QString& valueName)
{
    return QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\zeviz\\") + valueName;
}

platform::RegStatus FolderSettings::store(platform::Registry& registry, Folder folder, const QString& text)
{
    return registry.RegWrite(registryPath(folder), text.trimmed());
}

std::optional<QString> FolderSettings::load(const platform::Registry& registry, Folder folder)
{
    const platform::RegValue read = registry.RegRead(registryPath(folder));
    if (!read.ok())
        return std::nullopt;
    return read.value;
}

platform::NamedText FolderSettings::prepareFolder(Folder folder, const QString& text)
{
    const QString stored = text.trimmed();
    // An empty answer means there is nothing to refuse: the custom folder is only read, and an
    // empty text names no folder.
    if (folder == ZDONE || stored.isEmpty())
        return {};
    // The text is expanded before the absolute test, so a text that begins with the placeholder
    // passes it.
    const QString path = platform::AppPaths::expand(stored);
    // A relative or Windows path ("D:\dl") would be made in whatever folder
    // the program happens to run in.
    if (!QDir::isAbsolutePath(path))
        return platform::NamedText(QStringLiteral("“%1”须是以“/”或“%2”开头的完整路径，“")
                                       .arg(info(folder).field, platform::AppPaths::placeholder()))
            .name(stored)
            .say(QStringLiteral("”不是，原来的目录保持不变！"));
    if (const platform::FolderFailure failure = platform::makeFolder(path); failure.failed())
        return platform::folderNotMade(QStringLiteral("“%1”：").arg(info(folder).field), path, failure)
            .say(QStringLiteral("，原来的目录保持不变！"));
    if (!platform::folderTakesNewFiles(path))
        return platform::NamedText::fill(QStringLiteral("目录“%1”不能写入文件，原来的目录保持不变！"), {path});
    // The caller treats an empty text as leave to store.
    return {};
}

QStringList FolderSettings::fixedLibraryTexts()
{
    const QString program = platform::AppPaths::placeholder();
    // The placeholder is left unexpanded, so these texts have the same form as the design texts.
    return {program, program + QStringLiteral("\\mip")};
}

} // namespace mipo::app
