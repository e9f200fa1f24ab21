#include "app/settings/XdgAssociations.h"

#include "app/settings/MimeAppsList.h"
#include "platform/AppPaths.h"
#include "platform/ProgramStart.h"
#include "platform/RegularFile.h"
#include "platform/WrittenFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <iterator>

namespace mipo::app {
namespace {

bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("无法创建文件夹 %1").arg(QFileInfo(path).absolutePath());
        return false;
    }
    platform::WriteFailure failure;
    if (!platform::writeWholeFile(path, bytes, &failure)) {
        if (error)
            *error = QStringLiteral("无法写入 %1（%2）").arg(path, platform::writeFailureText(failure));
        return false;
    }
    return true;
}

bool removeFile(const QString& path, QString* error)
{
    // Only a file of ours goes: a folder, a FIFO or a device in its place
    // is not removed, and is no package of ours either.
    const platform::WriteTarget target = platform::writeTarget(path);
    if (!target.exists)
        return true;
    if (QFile::remove(path))
        return true;
    if (error)
        *error = QStringLiteral("无法删除 %1").arg(path);
    return false;
}

bool runUpdateMimeDatabase(const QString& mimeFolder)
{
    // No folder: the user's database never held a type of ours.
    if (!QFileInfo(mimeFolder).isDir())
        return true;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (tool.isEmpty())
        return true; // nothing to refresh with; the package is still in place for the next refresh
    // The desktop's own tool runs as the user started this program, without
    // the switches the program set for its own processes.
    QProcess process;
    process.setProcessEnvironment(platform::StartEnvironment());
    process.start(tool, {mimeFolder});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString readText(const QString& path)
{
    QFile file;
    return platform::openRegularFile(file, path) ? QString::fromUtf8(file.readAll()) : QString();
}

// A colon-separated folder list from the environment, or its default.
QStringList folderList(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    QStringList folders;
    for (const QString& folder : (value.isEmpty() ? fallback : value).split(QLatin1Char(':')))
        if (!folder.isEmpty())
            folders << folder;
    return folders;
}

// The value of a key in a desktop entry's own group.
QString desktopEntryValue(const QString& text, const QString& key)
{
    bool inEntry = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.section(QLatin1Char('='), 0, 0).trimmed() == key)
            return line.section(QLatin1Char('='), 1).trimmed();
    }
    return {};
}

} // namespace

XdgAssociations::XdgAssociations(QString dataHome, QString configHome, QString executable, MimeCacheUpdate update,
                                 SystemFolders system)
    : dataHome_(std::move(dataHome))
    , configHome_(std::move(configHome))
    , executable_(std::move(executable))
    , updateCache_(update ? std::move(update) : MimeCacheUpdate(runUpdateMimeDatabase))
    , system_(std::move(system))
{
}

XdgAssociations XdgAssociations::forCurrentUser()
{
    SystemFolders system;
    system.configDirs = folderList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    system.dataDirs = folderList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        system.desktops << desktop.toLower();
    return XdgAssociations(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                           platform::AppPaths::executableFile(), {}, system);
}

const QList<XdgAssociations::FileType>& XdgAssociations::fileTypes()
{
    // SWF files go by two names: shared-mime-info's and the alias that
    // file(1), and so xdg-mime and xdg-open, report.
    static const QList<FileType> types{
        {QStringLiteral(".mip"), {QStringLiteral("application/x-mipoview-collection")}, true},
        {QStringLiteral(".flv"), {QStringLiteral("video/x-flv")}, false},
        {QStringLiteral(".swf"),
         {QStringLiteral("application/vnd.adobe.flash.movie"), QStringLiteral("application/x-shockwave-flash")},
         false},
    };
    return types;
}

QString XdgAssociations::execLine(const QString& executable)
{
    // An argument holding one of the format's reserved characters must be
    // quoted, and inside the quotes ", `, $ and \ take a backslash; one
    // without them stays bare, which is also the only form that xdg-open's
    // own reading of the line (first word = the command) can start. Then %
    // is doubled, so that only the file code stays a field code, and the
    // entry's string format escapes \ and the control characters.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool quote = std::any_of(executable.begin(), executable.end(), [](QChar c) { return reserved.contains(c); });
    QString argument;
    if (quote)
        argument += QLatin1Char('"');
    for (QChar c : executable) {
        if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            argument += QLatin1Char('\\');
        argument += c;
    }
    if (quote)
        argument += QLatin1Char('"');
    argument.replace(QLatin1String("%"), QLatin1String("%%"));

    QString line;
    for (QChar c : argument) {
        switch (c.unicode()) {
        case '\\': line += QLatin1String("\\\\"); break;
        case '\n': line += QLatin1String("\\n"); break;
        case '\t': line += QLatin1String("\\t"); break;
        case '\r': line += QLatin1String("\\r"); break;
        default: line += c;
        }
    }
    return line + QStringLiteral(" %f");
}

QString XdgAssociations::desktopFile() const
{
    return dataHome_ + QStringLiteral("/applications/") + desktopId();
}

QString XdgAssociations::mimePackageFile() const
{
    return dataHome_ + QStringLiteral("/mime/packages/mipoview.xml");
}

QString XdgAssociations::mimeAppsFile() const
{
    return configHome_ + QStringLiteral("/mimeapps.list");
}

const XdgAssociations::FileType* XdgAssociations::fileType(const QString& extension)
{
    for (const FileType& type : fileTypes())
        if (type.extension.compare(extension, Qt::CaseInsensitive) == 0)
            return &type;
    return nullptr;
}

bool XdgAssociations::associate(const QString& extension, QString* error)
{
    const FileType* found = fileType(extension);
    if (!found) {
        if (error)
            *error = QStringLiteral("不支持的文件类型 %1").arg(extension);
        return false;
    }

    // Only a file is read: the list is rewritten whole, and one that cannot
    // be read must not be replaced by a list of ours alone. Anything else in
    // its place is left for the write to refuse.
    QString text;
    QFile existing;
    platform::FileProblem problem = platform::FileProblem::None;
    if (platform::openRegularFile(existing, mimeAppsFile(), nullptr, &problem)) {
        text = QString::fromUtf8(existing.readAll());
        existing.close();
    } else if (problem == platform::FileProblem::Unreadable) {
        if (error)
            *error = QStringLiteral("无法读取 %1").arg(mimeAppsFile());
        return false;
    } else if (problem != platform::FileProblem::Missing) {
        if (error)
            *error = QStringLiteral("无法写入 %1（%2）").arg(mimeAppsFile(), platform::writeFailureText({problem}));
        return false;
    }
    MimeAppsList list(text);
    for (const QString& mimeType : found->mimeTypes)
        list.makeDefault(mimeType, desktopId());

    // The desktop entry and the MIME package name exactly the types that
    // point at this program.
    QList<FileType> ours;
    QStringList mimeTypes;
    for (const FileType& type : fileTypes()) {
        if (list.entries(QLatin1String(MimeAppsList::DefaultGroup), type.mimeTypes.constFirst()).contains(desktopId())) {
            ours << type;
            mimeTypes << type.mimeTypes;
        }
    }

    // A default must never name an entry that is not there yet: the entry
    // comes first.
    if (!(writeDesktopEntry(mimeTypes, error) && writeMimePackage(ours, error)))
        return false;
    if (!writeFile(mimeAppsFile(), list.text().toUtf8(), error))
        return false;
    if (!updateCache_(dataHome_ + QStringLiteral("/mime"))) {
        if (error)
            *error = QStringLiteral("无法更新文件类型数据库 %1/mime").arg(dataHome_);
        return false;
    }
    return true;
}

bool XdgAssociations::isAssociated(const QString& extension) const
{
    const FileType* found = fileType(extension);
    if (!found)
        return false;
    for (const QString& mimeType : found->mimeTypes)
        if (defaultApplication(mimeType) != desktopId())
            return false;
    return desktopEntryValue(readText(installedEntry(desktopId())), QStringLiteral("Exec")) == execLine(executable_);
}

QStringList XdgAssociations::mimeAppsLists() const
{
    QStringList lists;
    const auto add = [&](const QString& folder) {
        for (const QString& desktop : system_.desktops)
            lists << folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        lists << folder + QStringLiteral("/mimeapps.list");
    };
    add(configHome_);
    for (const QString& folder : system_.configDirs)
        add(folder);
    add(dataHome_ + QStringLiteral("/applications"));
    for (const QString& folder : system_.dataDirs)
        add(folder + QStringLiteral("/applications"));
    return lists;
}

QString XdgAssociations::installedEntry(const QString& desktopId) const
{
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')))
        return {};
    QStringList folders{dataHome_};
    folders << system_.dataDirs;
    for (const QString& folder : folders) {
        const QString applications = folder + QStringLiteral("/applications/");
        if (QFileInfo(applications + desktopId).isFile())
            return applications + desktopId;
        // "vendor-name.desktop" may also be "vendor/name.desktop".
        for (qsizetype dash = desktopId.indexOf(QLatin1Char('-')); dash > 0; dash = desktopId.indexOf(QLatin1Char('-'), dash + 1)) {
            const QString nested = applications + desktopId.left(dash) + QLatin1Char('/') + desktopId.mid(dash + 1);
            if (QFileInfo(nested).isFile())
                return nested;
        }
    }
    return {};
}

QString XdgAssociations::defaultApplication(const QString& mimeType) const
{
    QStringList removed;
    QStringList added;
    for (const QString& path : mimeAppsLists()) {
        const MimeAppsList list(readText(path));
        for (const QString& id : list.entries(QLatin1String(MimeAppsList::DefaultGroup), mimeType))
            if (!installedEntry(id).isEmpty())
                return id;
        // A removal holds for its own list and every later one.
        removed << list.entries(QLatin1String(MimeAppsList::RemovedGroup), mimeType);
        for (const QString& id : list.entries(QLatin1String(MimeAppsList::AddedGroup), mimeType))
            if (!removed.contains(id))
                added << id;
    }
    // No default: the first program that takes the type, as the lists add
    // them, then as the installed entries declare them.
    QStringList folders{dataHome_};
    folders << system_.dataDirs;
    for (const QString& folder : folders)
        added << MimeAppsList(readText(folder + QStringLiteral("/applications/mimeinfo.cache")))
                     .entries(QStringLiteral("MIME Cache"), mimeType);
    for (const QString& id : added)
        if (!removed.contains(id) && !installedEntry(id).isEmpty())
            return id;
    return {};
}

bool XdgAssociations::writeDesktopEntry(const QStringList& mimeTypes, QString* error) const
{
    QString entry;
    entry += QStringLiteral("[Desktop Entry]\n");
    entry += QStringLiteral("Type=Application\n");
    entry += QStringLiteral("Name=mipoview\n");
    entry += QStringLiteral("Comment=mipoPlay\n");
    entry += QStringLiteral("Exec=") + execLine(executable_) + QLatin1Char('\n');
    entry += QStringLiteral("Terminal=false\n");
    // Listed for opening files, not as a menu entry of its own.
    entry += QStringLiteral("NoDisplay=true\n");
    entry += QStringLiteral("MimeType=") + mimeTypes.join(QLatin1Char(';')) + QStringLiteral(";\n");
    return writeFile(desktopFile(), entry.toUtf8(), error);
}

bool XdgAssociations::writeMimePackage(const QList<FileType>& types, QString* error) const
{
    // Only the types of this program's own: a package that named FLV or SWF
    // would rename them for every program the user runs.
    QList<FileType> own;
    std::copy_if(types.begin(), types.end(), std::back_inserter(own), [](const FileType& type) { return type.ownType; });
    if (own.isEmpty())
        return removeFile(mimePackageFile(), error);
    QString xml;
    xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    xml += QStringLiteral("<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    for (const FileType& type : own) {
        xml += QStringLiteral("  <mime-type type=\"%1\">\n").arg(xmlEscaped(type.mimeTypes.constFirst()));
        xml += QStringLiteral("    <comment>mipoPlay</comment>\n");
        xml += QStringLiteral("    <glob pattern=\"*%1\"/>\n").arg(xmlEscaped(type.extension));
        xml += QStringLiteral("  </mime-type>\n");
    }
    xml += QStringLiteral("</mime-info>\n");
    return writeFile(mimePackageFile(), xml.toUtf8(), error);
}

} // namespace mipo::app
