#include "app/settings/KeptFiles.h"

#include "platform/WrittenFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace mipo::app {
namespace {

// Whether the user may write there, as the write would find it: a refusal
// for the user, or a disk that is read-only, lasts the run.
platform::WriteFailure mayWrite(const QString& path, int how)
{
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), how, AT_EACCESS) == 0)
        return {};
    const int error = errno;
    switch (error) {
    case EACCES:
    case EPERM: return {platform::FileProblem::Unwritable, error};
    case EROFS: return {platform::FileProblem::WriteFailed, error};
    default: return {};
    }
}

// What keeps anything from being kept there: what stands at the path, or a
// file or folder the user may not write; not a file that cannot be written
// only for now (a full disk).
platform::WriteFailure standing(const QString& path)
{
    if (path.isEmpty())
        return {};
    const platform::WriteTarget target = platform::writeTarget(path);
    switch (target.failure.problem) {
    case platform::FileProblem::Folder:
    case platform::FileProblem::NotAFile:
    case platform::FileProblem::LinkToNothing: return target.failure;
    case platform::FileProblem::None: break;
    default: return {};
    }
    // A file there is written anew beside itself, or in place where its
    // folder takes no new file: the file's own mode decides.
    if (target.exists)
        return mayWrite(target.path, W_OK);
    // A new file is made in its folder, or the folders that are still
    // missing are made in the nearest one there is.
    QString folder = QFileInfo(target.path).absolutePath();
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    return mayWrite(folder, W_OK | X_OK);
}

// Why nothing can be kept at the place, in the words of its box; empty when
// it can. What keeps the file from being read says the most: the program
// runs without what it holds.
QString cause(const KeptFiles::Place& place)
{
    if (!place.unreadable.isEmpty())
        return place.unreadable;
    const platform::WriteFailure failure = standing(place.path);
    return failure.failed() ? platform::writeFailureText(failure) : QString();
}

} // namespace

platform::NamedText KeptFiles::unkeptMessage(const QList<Place>& places)
{
    platform::NamedText text;
    QStringList lost;
    for (const Place& place : places) {
        const QString why = cause(place);
        if (why.isEmpty())
            continue;
        // The cause beside the kind of file, the path on a line of its own: a
        // long path wraps without tearing the cause apart.
        text.say(QStringLiteral("%1（%2）：\n").arg(place.what, why)).name(place.path).say(QStringLiteral("\n"));
        lost << place.lost;
    }
    if (lost.isEmpty())
        return {};
    return platform::NamedText(QStringLiteral("无法保存到以下位置，程序不会改动那里原有的东西：\n"))
        .add(text)
        .say(QStringLiteral("程序照常运行，但%1。").arg(lost.join(QStringLiteral("，"))));
}

QStringList KeptFiles::unkeptCauses(const QList<Place>& places)
{
    QStringList causes;
    for (const Place& place : places) {
        if (const platform::WriteFailure failure = standing(place.path); failure.failed())
            causes << QStringLiteral("%1: %2").arg(place.path, platform::writeFailureCause(failure));
        else if (!place.unreadable.isEmpty())
            causes << QStringLiteral("%1: not read: %2").arg(place.path, place.unreadable);
    }
    return causes;
}

} // namespace mipo::app
