#include "platform/MadeFolder.h"

#include <QFile>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace mipo::platform {
namespace {

// What stands where a folder should be, when it is no folder (nor a link to one).
WriteFailure obstacle(const QByteArray& name, const struct stat& here)
{
    if (S_ISREG(here.st_mode))
        return {FileProblem::Taken, EEXIST};
    if (!S_ISLNK(here.st_mode))
        return {FileProblem::NotAFile, ENOTDIR};
    struct stat behind { };
    if (::stat(name.constData(), &behind) != 0)
        return {FileProblem::LinkToNothing, errno};
    return S_ISREG(behind.st_mode) ? WriteFailure{FileProblem::Taken, EEXIST} : WriteFailure{FileProblem::NotAFile, ENOTDIR};
}

// A failed look or make, said as a writer says it; a name too long or a
// full disk as the system says it.
WriteFailure failureOfError(int error)
{
    if (error == EACCES || error == EPERM)
        return {FileProblem::Unwritable, error};
    return {FileProblem::WriteFailed, error};
}

// Nothing, when a folder (or a link to one) stands there; else why no folder can.
std::optional<WriteFailure> notAFolder(const QByteArray& name)
{
    struct stat here { };
    if (::lstat(name.constData(), &here) != 0)
        return failureOfError(errno);
    struct stat behind { };
    if (S_ISDIR(here.st_mode) || (S_ISLNK(here.st_mode) && ::stat(name.constData(), &behind) == 0 && S_ISDIR(behind.st_mode)))
        return std::nullopt;
    return obstacle(name, here);
}

// Nothing when a folder stands at `step`, or was made there; else why not:
// what stands on the way said where it stands, what the system refused said
// of the folder asked for.
std::optional<FolderFailure> folderAt(const QString& step, const QString& path)
{
    const QByteArray name = QFile::encodeName(step);
    struct stat here { };
    std::optional<WriteFailure> failure;
    if (::lstat(name.constData(), &here) == 0)
        failure = notAFolder(name);
    else if (errno != ENOENT)
        failure = failureOfError(errno);
    else if (::mkdir(name.constData(), 0777) != 0)
        // One made by someone else meanwhile is taken as it is.
        failure = errno == EEXIST ? notAFolder(name) : failureOfError(errno);
    if (!failure)
        return std::nullopt;
    const bool refused = failure->problem == FileProblem::Unwritable || failure->problem == FileProblem::WriteFailed;
    return FolderFailure{*failure, refused ? path : step};
}

} // namespace

FolderFailure makeFolder(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return {{FileProblem::NoFolder, ENOENT}, path};
    // Each folder on the way, from the root down; "//" and a "/" at the end add none.
    for (qsizetype end = path.indexOf(QLatin1Char('/'), 1);; end = path.indexOf(QLatin1Char('/'), end + 1)) {
        const QString step = end < 0 ? path : path.left(end);
        if (!step.endsWith(QLatin1Char('/')))
            if (const std::optional<FolderFailure> failure = folderAt(step, path))
                return *failure;
        if (end < 0)
            return {};
    }
}

NamedText folderNotMade(const QString& before, const QString& path, const FolderFailure& failure)
{
    NamedText said(QStringLiteral("无法创建") + before);
    said.name(path).say(QStringLiteral("（"));
    if (failure.where != path)
        said.name(failure.where).say(QStringLiteral("："));
    return said.say(writeFailureText(failure.failure) + QStringLiteral("）"));
}

} // namespace mipo::platform
