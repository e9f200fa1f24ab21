#pragma once

#include "platform/NamedText.h"

#include <QMap>
#include <QString>
#include <memory>

namespace mipo::platform {

// What a registry read found.
enum class RegStatus {
    Ok,
    NotFound, // no such key or value
    Failed,   // the store could not be read or written
};

struct RegValue {
    RegStatus status = RegStatus::NotFound;
    QString value;
    bool ok() const { return status == RegStatus::Ok; }
};

// The program's registry: string values under full key paths such as
// "HKEY_LOCAL_MACHINE\SOFTWARE\zeviz\GCML", kept in one text file. A path
// ending in "\" names the key's default value. Root names may be written
// short (HKLM, HKCR, HKCU); key and value names compare without regard to
// letter case and keep the case they were first written with. The file is
// read and written only as a regular file (or one its link leads to):
// anything else in its place fails every read and write and is left alone.
class Registry {
public:
    explicit Registry(QString fileName);

    RegValue RegRead(const QString& path) const;
    RegStatus RegWrite(const QString& path, const QString& value);
    // Removes one value (a path ending in "\" removes the key's default value).
    RegStatus RegDelete(const QString& path);

    const QString& fileName() const { return fileName_; }
    // Why the last read or write of the file failed, in the user's words ("这不是普通文件"); empty after a success.
    const QString& failureText() const { return failure_; }
    // The same for a box, with the file's path: "无法写入设置文件 <file>（这不是普通文件）".
    NamedText failureSaid() const;
    // Why the file holds no settings to take ("文件已损坏", "这不是普通文件"),
    // read now; empty when it does, or when there is none yet. Such a file
    // is never written over: every write fails while it stays so.
    QString readProblem() const;

    // $MIPO_REGISTRY when set, else "mipoview/registry" in the user's configuration folder.
    static QString defaultLocation();
    // The process-wide store, opened at the default location on first use.
    static Registry& current();
    // Replaces the process-wide store; returns the old one so a test can put it back.
    static std::unique_ptr<Registry> install(std::unique_ptr<Registry> registry);

    // Full form of a key path: root abbreviations expanded, no trailing "\".
    static QString canonicalKey(const QString& key);

private:
    struct Entry {
        QString key, name, value;
    };
    using Store = QMap<QString, Entry>; // by lower-case "key\name"

    bool load(Store& store) const;
    bool save(const Store& store) const;
    static bool split(const QString& path, QString& key, QString& name);

    QString fileName_;
    mutable QString failure_;
};

} // namespace mipo::platform
