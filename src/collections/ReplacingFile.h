#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace mipo::collections {

// Writes a file beside its target and puts it in the target's place only once
// everything is written, so that a half-written file never carries the
// target's name and a failure leaves an older file as it was. The file is
// written without a name (O_TMPFILE) and named only for the rename, so a
// writer killed part-way leaves nothing behind. Where the file system has no
// unnamed files it is written under a name of the form
// "<target>.mipowrite-XXXXXX", locked while its writer lives; the next write
// to the same target removes such a file once no writer holds it.
// Nothing is flushed to the disk before the rename: work files are extracted
// again whenever in doubt, a collection can be compiled again from its
// project, and flushing a gigabyte would take longer than writing it.
class ReplacingFile {
public:
    // A private file stays readable by its owner only (work files); a shared
    // one gets the usual mode of a new file, or keeps the mode of the file
    // it replaces.
    enum class Access { Private, Shared };

    ReplacingFile(const QString& target, Access access);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool open();
    QFile& device() { return file_; }
    bool commit();
    // Why open() or commit() failed, for the user.
    const QString& errorText() const { return error_; }

    // Writes every later file under a name, as on a file system without
    // unnamed files (for tests of that path).
    static void setNamedOnly(bool namedOnly);

private:
    QString target_;
    Access access_;
    QFile file_;
    QByteArray temporary_; // the name the file has now, empty while it has none
    QString error_;
    bool committed_ = false;

    bool fail(const QString& what, int error);
    bool openUnnamed(const QByteArray& folder, mode_t mode);
    bool openNamed(mode_t mode);
    bool nameUnnamed();
    void removeDeadLeftovers() const;
};

} // namespace mipo::collections
