#include "app/settings/KeptFiles.h"

#include "platform/WrittenFile.h"

namespace mipo::app {
namespace {

// What stands there keeps anything from being kept: not a file that cannot
// be written for now (a full disk, a folder locked for the moment).
platform::WriteFailure standing(const QString& path)
{
    if (path.isEmpty())
        return {};
    const platform::WriteFailure failure = platform::writeTarget(path).failure;
    switch (failure.problem) {
    case platform::FileProblem::Folder:
    case platform::FileProblem::NotAFile:
    case platform::FileProblem::LinkToNothing: return failure;
    default: return {};
    }
}

} // namespace

platform::NamedText KeptFiles::unkeptMessage(const QList<Place>& places)
{
    platform::NamedText text;
    QStringList lost;
    for (const Place& place : places) {
        const platform::WriteFailure failure = standing(place.path);
        if (!failure.failed())
            continue;
        // The cause beside the kind of file, the path on a line of its own: a
        // long path wraps without tearing the cause apart.
        text.say(QStringLiteral("%1（%2）：\n").arg(place.what, platform::writeFailureText(failure)))
            .name(place.path)
            .say(QStringLiteral("\n"));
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
    for (const Place& place : places)
        if (const platform::WriteFailure failure = standing(place.path); failure.failed())
            causes << QStringLiteral("%1: %2").arg(place.path, platform::writeFailureCause(failure));
    return causes;
}

} // namespace mipo::app
