#pragma once

#include <QString>

namespace mipo::platform {

// What stands at a path and keeps a file there from being read
// (RegularFile.h) or written (WrittenFile.h). Every place that reads or
// writes a file the user names takes the cause from there and says it in its
// own words, looked up in a table of its own (ReadProblemWords,
// FileProblemWords). Whether the bytes of a file that was read make sense is
// for each reader to judge, apart from this (FileVerdict).
enum class FileProblem {
    None,
    // A reader's causes; a writer meets a folder and no regular file too.
    Missing,    // nothing there, a link to nothing, or a path through something that is no folder
    Folder,     // a folder (for a writer: at the path or where its link leads)
    NotAFile,   // a pipe, a device, a socket: anything else that is no regular file
    Unreadable, // the system refuses to let us read it (no permission), also when a folder on
                // the way cannot be searched, so that whether it is there is not known
    OpenFailed, // the system could not open it for a reason of its own (a failing disk, too
                // many files open): nobody's permission, and the file may well be fine
    // A writer's own causes.
    LinkToNothing, // a link that leads to nothing: never followed to make a file where it points
    Taken,         // something stands there already, where only a new file may go
    NoFolder,      // the folder it goes in is missing, or is no folder
    Unwritable,    // the system does not let us write the file, or into its folder
    WriteFailed,   // the system refused otherwise: a full or read-only disk, a name too long...
};

// One place's words for the causes a reader meets (the player's line, a
// collection's box, the library's question...): each place writes its
// table once, every field given (the compiler asks for each), and looks the
// causes up in it.
struct ReadProblemWords {
    QString missing;
    QString folder;
    QString notAFile;
    QString unreadable;
    QString openFailed;
    // Empty for None and for a writer's own cause.
    QString of(FileProblem problem) const;
};

// The words of a place that says every cause, a writer's too.
struct FileProblemWords {
    ReadProblemWords read; // a writer's folder and no regular file are said as a reader's
    QString linkToNothing;
    QString taken;
    QString noFolder;
    QString unwritable;
    QString writeFailed;
    // Empty for None.
    QString of(FileProblem problem) const;
};

// The cause in plain words for the trace (writeFailureCause adds the
// system's error number to a failed write).
QString fileProblemCause(FileProblem problem);

// What a reader made of a file: nothing to say (a file it takes), what
// stands at its path (no file to read), or, in a file it read, a cause of
// its own (Own, whose value-initialised value says nothing: a damaged index,
// a video cut short), kept apart from the path's. Never both.
template <typename Own> class FileVerdict {
public:
    constexpr FileVerdict() = default;
    constexpr FileVerdict(FileProblem problem)
        : problem_(problem)
    {
    }
    constexpr FileVerdict(Own own)
        : own_(own)
    {
    }

    constexpr bool ok() const { return problem_ == FileProblem::None && own_ == Own{}; }
    constexpr FileProblem problem() const { return problem_; }
    constexpr Own own() const { return own_; }
    friend constexpr bool operator==(const FileVerdict&, const FileVerdict&) = default;

private:
    FileProblem problem_ = FileProblem::None;
    Own own_{};
};

} // namespace mipo::platform
