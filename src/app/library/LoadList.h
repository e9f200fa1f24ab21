#pragma once

#include "app/library/LibraryRow.h"
#include "platform/WrittenFile.h"

#include <QList>
#include <QString>

namespace mipo::app {

// The load list "addFileList.mil": the files added to the library by hand and
// the file the program was started with. Line 1 is a fixed marker, line 2 is
// empty, every further line is "name|*|path"; every line ends in CR LF. A new
// file is UTF-16LE with a byte-order mark; files without the mark are read as
// code page 936 and stay so while entries are only appended. Every rewrite
// goes through a temporary file that replaces the old one, so a failed write
// never loses the list. The list is read and written only as a regular file
// (or one its link leads to): anything else in its place is left alone, and
// each write that fails says why in *failure.
class LoadList {
public:
    static const QString& Marker();
    static QString fileName() { return QStringLiteral("addFileList.mil"); }

    explicit LoadList(QString path)
        : path_(std::move(path))
    {
    }
    // The list inside a download folder.
    static LoadList inFolder(const QString& downloadFolder);

    const QString& path() const { return path_; }
    // A regular file, or a link to one.
    bool exists() const;
    // Writes an empty list (marker and blank line), replacing any file there.
    bool create(platform::WriteFailure* failure = nullptr) const;
    // The whole text, decoded from either encoding; empty when it cannot be read.
    QString readAll() const;
    bool isUtf16() const;

    // Appends one entry line in the file's own encoding, creating the list first when it is missing.
    bool append(const QString& name, const QString& path, platform::WriteFailure* failure = nullptr) const;
    // Replaces the whole text (UTF-16LE with byte-order mark).
    bool rewrite(const QString& text, platform::WriteFailure* failure = nullptr) const;

    struct Entry {
        QString name, path;
        QString line() const { return name + QStringLiteral("|*|") + path; }
    };
    // The entries of a list text: the lines after the marker and the blank line; lines without "|*|" are skipped.
    static QList<Entry> entries(const QString& text);
    // The rows of the library's load-list group, or none when the text holds no entry mark at all.
    static QList<LibraryRow> libraryRows(const QString& text);

    // Records the start file at the head of the entries unless an entry already has its path.
    // A relative path is stored as an absolute one. Returns true when the list was changed.
    // Only a file worth keeping is recorded (isRecordableStartFile).
    bool insertStartFile(const QString& startFile) const;
    // An existing regular file of a type the library lists; a game also has
    // to start as a Flash movie does. A mistyped name, a folder or a
    // stray text file named on the command line would otherwise stay listed for good.
    static bool isRecordableStartFile(const QString& path);
    // True when an entry has exactly this name and path.
    bool contains(const QString& name, const QString& path) const;
    // Removes every line equal to name|*|path (whole lines only). Returns true when the list was rewritten.
    bool remove(const QString& name, const QString& path, platform::WriteFailure* failure = nullptr) const;

    // Entry names: the load command cuts at the first ".", the start file drops the last four characters.
    static QString nameFromChosenFile(const QString& path);
    static QString nameFromStartFile(const QString& path);

private:
    QString path_;
};

} // namespace mipo::app
