/*
 * Declares a file-dialog double and its scoped installer. A test queues answers with the answer
 * methods before the code under test opens dialogs. It then reads requests() to check what was
 * asked for. The scoped holder installs the double for one test and reaches it through -> and *.
 */
#pragma once

#include "platform/gui/FileDialogs.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace mipo::platform {

// Test double. Each answer is used once, in order; with none left a dialog is cancelled.
class ScriptedFileDialogs : public FileDialogs {
public:
    // One call as made. Fields its kind does not take stay at 0 or empty: a folder request has no
    // filters, filterIndex 0 and no defaultName.
    struct Request {
        enum Kind { Open, Save, Folder } kind;
        QWidget* owner;
        QString title;
        QStringList filters;
        int filterIndex;
        QString defaultName;
        QString folder;
    };
    // files may be empty, which returns no file rather than a cancel.
    void answerOpen(QStringList files) { opens_.push_back({false, std::move(files)}); }
    void answerSave(QString file) { saves_.push_back({false, {std::move(file)}}); }
    void answerFolder(QString folder) { folders_.push_back({false, {std::move(folder)}}); }
    void answerCancel(Request::Kind kind);
    const std::vector<Request>& requests() const { return requests_; }

    std::optional<QStringList> openFiles(QWidget* owner, const QString& title, const QStringList& filters,
                                         const QString& folder) override;
    std::optional<QString> saveFile(QWidget* owner, const QString& title, const QStringList& filters, int filterIndex,
                                    const QString& defaultName, const QString& folder) override;
    std::optional<QString> browseFolder(QWidget* owner, const QString& title, const QString& folder) override;

private:
    // cancelled wins over values. A save or folder answer uses only its first value.
    struct Answer {
        bool cancelled;
        QStringList values;
    };
    static Answer next(std::vector<Answer>& queue);

    std::vector<Request> requests_;
    std::vector<Answer> opens_, saves_, folders_;
};

// Installs a ScriptedFileDialogs for the lifetime of a test and puts the old one back.
class ScopedScriptedFileDialogs {
public:
    ScopedScriptedFileDialogs();
    ~ScopedScriptedFileDialogs();
    ScriptedFileDialogs* operator->() { return dialogs_; }
    ScriptedFileDialogs& operator*() { return *dialogs_; }

private:
    ScriptedFileDialogs* dialogs_;
    std::unique_ptr<FileDialogs> previous_;
};

} // namespace mipo::platform
