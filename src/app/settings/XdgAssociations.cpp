#include "app/settings/XdgAssociations.h"

#include "app/settings/MimeAppsList.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("无法写入 %1").arg(path);
        return false;
    }
    return true;
}

bool removeFile(const QString& path, QString* error)
{
    if (!QFile::exists(path) || QFile::remove(path))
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
    QProcess process;
    process.start(tool, {mimeFolder});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

XdgAssociations::XdgAssociations(QString dataHome, QString configHome, QString executable, MimeCacheUpdate update)
    : dataHome_(std::move(dataHome))
    , configHome_(std::move(configHome))
    , executable_(std::move(executable))
    , updateCache_(update ? std::move(update) : MimeCacheUpdate(runUpdateMimeDatabase))
{
}

XdgAssociations XdgAssociations::forCurrentUser()
{
    return XdgAssociations(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                           platform::AppPaths::executableFile());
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

bool XdgAssociations::associate(const QString& extension, QString* error)
{
    return change(extension, true, error);
}

bool XdgAssociations::dissociate(const QString& extension, QString* error)
{
    return change(extension, false, error);
}

bool XdgAssociations::isAssociated(const QString& extension) const
{
    QFile file(mimeAppsFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const MimeAppsList list(QString::fromUtf8(file.readAll()));
    for (const FileType& type : fileTypes())
        if (type.extension.compare(extension, Qt::CaseInsensitive) == 0)
            return std::all_of(type.mimeTypes.begin(), type.mimeTypes.end(), [&](const QString& mimeType) {
                return list.entries(QLatin1String(MimeAppsList::DefaultGroup), mimeType).value(0) == desktopId();
            });
    return false;
}

bool XdgAssociations::change(const QString& extension, bool associate, QString* error)
{
    const auto found = std::find_if(fileTypes().begin(), fileTypes().end(),
                                    [&](const FileType& t) { return t.extension.compare(extension, Qt::CaseInsensitive) == 0; });
    if (found == fileTypes().end()) {
        if (error)
            *error = QStringLiteral("不支持的文件类型 %1").arg(extension);
        return false;
    }

    QString text;
    QFile existing(mimeAppsFile());
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("无法读取 %1").arg(mimeAppsFile());
            return false;
        }
        text = QString::fromUtf8(existing.readAll());
        existing.close();
    }
    MimeAppsList list(text);
    for (const QString& mimeType : found->mimeTypes) {
        if (associate)
            list.makeDefault(mimeType, desktopId());
        else
            list.forget(mimeType, desktopId());
    }

    // The desktop entry and the MIME package name exactly the types that
    // still point at this program.
    QList<FileType> ours;
    QStringList mimeTypes;
    for (const FileType& type : fileTypes()) {
        if (list.entries(QLatin1String(MimeAppsList::DefaultGroup), type.mimeTypes.constFirst()).contains(desktopId())) {
            ours << type;
            mimeTypes << type.mimeTypes;
        }
    }

    // A default must never name an entry that is not there yet, so the entry
    // comes first when adding and goes last when taking away.
    if (associate && !(writeDesktopEntry(mimeTypes, error) && writeMimePackage(ours, error)))
        return false;
    if (!writeFile(mimeAppsFile(), list.text().toUtf8(), error))
        return false;
    if (!associate && !(writeDesktopEntry(mimeTypes, error) && writeMimePackage(ours, error)))
        return false;
    if (!updateCache_(dataHome_ + QStringLiteral("/mime"))) {
        if (error)
            *error = QStringLiteral("无法更新文件类型数据库 %1/mime").arg(dataHome_);
        return false;
    }
    return true;
}

bool XdgAssociations::writeDesktopEntry(const QStringList& mimeTypes, QString* error) const
{
    if (mimeTypes.isEmpty())
        return removeFile(desktopFile(), error);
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
