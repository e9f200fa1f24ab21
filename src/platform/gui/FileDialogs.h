#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace mipo::platform {

// The open, save and folder dialogs. The program installs the Qt dialogs;
// tests install a double of their own, which records every request and
// answers from a script. Filters are in Qt's form ("FLV视频 (*.flv)", one per entry).
// Each dialog opens at the folder given; an empty text or one that is not a
// folder here opens it at the user's home folder.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Existing files, several allowed; nothing when cancelled.
    virtual std::optional<QStringList> openFiles(QWidget* owner, const QString& title, const QStringList& filters,
                                                 const QString& folder) = 0;
    // A file name to write, the overwrite question asked; nothing when cancelled.
    // A name typed without an extension gets the one of the filter chosen in
    // the dialog (none for "*.*"), and the question concerns that name.
    virtual std::optional<QString> saveFile(QWidget* owner, const QString& title, const QStringList& filters, int filterIndex,
                                            const QString& defaultName, const QString& folder) = 0;
    // A folder; nothing when cancelled.
    virtual std::optional<QString> browseFolder(QWidget* owner, const QString& title, const QString& folder) = 0;

    static FileDialogs& current();
    // Installs a new implementation; returns the old one so a test can put it back.
    static std::unique_ptr<FileDialogs> install(std::unique_ptr<FileDialogs> dialogs);
};

class QtFileDialogs : public FileDialogs {
public:
    std::optional<QStringList> openFiles(QWidget* owner, const QString& title, const QStringList& filters,
                                         const QString& folder) override;
    std::optional<QString> saveFile(QWidget* owner, const QString& title, const QStringList& filters, int filterIndex,
                                    const QString& defaultName, const QString& folder) override;
    std::optional<QString> browseFolder(QWidget* owner, const QString& title, const QString& folder) override;
};

} // namespace mipo::platform
