#pragma once

#include <QFile>
#include <QString>
#include <cstdint>

namespace mipo::collections {

// Writes a file under a temporary name beside its target and puts it in the
// target's place only once everything is written, so that a failure at any
// point leaves an older file of that name as it was. A durable file (one the
// user keeps) is flushed to the disk before the rename, with the write-back
// started along the way so that the last flush has little left to do; work
// files skip the flush, since they are extracted again whenever in doubt.
class ReplacingFile {
public:
    enum class Durability { Durable, WorkFile };

    ReplacingFile(const QString& target, Durability durability);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool open();
    QFile& device() { return file_; }
    // Asks the system to start writing what has been written so far.
    void startWriteBack();
    bool commit();
    const QString& errorText() const { return error_; }

private:
    QString target_;
    Durability durability_;
    QFile file_;
    QByteArray temporary_;
    QString error_;
    int64_t writeBackStarted_ = 0;
    bool committed_ = false;

    bool fail(const QString& what);
};

} // namespace mipo::collections
