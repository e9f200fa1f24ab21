/*
 * Maps a FileProblem to a place's words: ReadProblemWords answers the reader's causes,
 * FileProblemWords answers a writer's own and hands the rest to its read table, and
 * fileProblemCause keeps the trace's table.
 */
#include "platform/FileProblem.h"

namespace mipo::platform {

QString ReadProblemWords::of(FileProblem problem) const
{
    switch (problem) {
    case FileProblem::Missing: return missing;
    case FileProblem::Folder: return folder;
    case FileProblem::NotAFile: return notAFile;
    case FileProblem::Unreadable: return unreadable;
    case FileProblem::OpenFailed: return openFailed;
    // None and every writer cause fall through to the empty string below.
    case FileProblem::None:
    case FileProblem::LinkToNothing:
    case FileProblem::Taken:
    case FileProblem::NoFolder:
    case FileProblem::Unwritable:
    case FileProblem::WriteFailed: break;
    }
    return {};
}

QString FileProblemWords::of(FileProblem problem) const
{
    switch (problem) {
    case FileProblem::LinkToNothing: return linkToNothing;
    case FileProblem::Taken: return taken;
    case FileProblem::NoFolder: return noFolder;
    case FileProblem::Unwritable: return unwritable;
    case FileProblem::WriteFailed: return writeFailed;
    // Everything else, None included, goes to the read table, which answers None with an empty
    // string.
    default: return read.of(problem);
    }
}

QString fileProblemCause(FileProblem problem)
{
    // Built on the first call and shared by later ones; the designated initializers must follow
    // the members' declared order.
    static const FileProblemWords words{
        .read =
            {
                .missing = QStringLiteral("missing"),
                .folder = QStringLiteral("a folder"),
                .notAFile = QStringLiteral("not a regular file"),
                .unreadable = QStringLiteral("unreadable"),
                .openFailed = QStringLiteral("open failed"),
            },
        .linkToNothing = QStringLiteral("a link to nothing"),
        .taken = QStringLiteral("taken"),
        .noFolder = QStringLiteral("no folder"),
        .unwritable = QStringLiteral("not writable"),
        .writeFailed = QStringLiteral("error"),
    };
    return words.of(problem);
}

} // namespace mipo::platform
