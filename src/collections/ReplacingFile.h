#pragma once

#include <QFile>
#include <QString>

namespace mipo::collections {

// Writes a file under a temporary name beside its target and renames it into
// place only once everything is written, so that a half-written file never
// carries the target's name and a failure leaves an older file as it was.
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
    const QString& errorText() const { return error_; }

private:
    QString target_;
    Access access_;
    QFile file_;
    QByteArray temporary_;
    QString error_;
    bool committed_ = false;

    bool fail(const QString& what);
};

} // namespace mipo::collections
