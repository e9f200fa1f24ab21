#pragma once

#include <QString>

namespace mipo::app {

// The file named on the command line and what the first activation does with it.
class StartFile {
public:
    enum class Kind { None, Collection, Media };

    // The whole command line, every double quote removed, when it ends in
    // ".swf", ".flv" or ".mip" in any letter case; otherwise empty. Several
    // words count as one path.
    static QString fromCommandLine(const QString& commandLine);
    // By the last four characters in lower case: ".mip" a collection (shown,
    // not opened), ".flv" and ".swf" media (played at once).
    static Kind kind(const QString& startFile);
    // Why a collection cannot be opened: the reader's words for the user,
    // and the cause in plain words for the trace.
    struct Refusal {
        QString message;
        QString cause;
    };
    // The refusal of a collection the reader does not open; an empty one
    // when it opens, as choosing it in the library would (one cut short but
    // with its album text inside opens).
    static Refusal collectionFailure(const QString& startFile);
};

} // namespace mipo::app
