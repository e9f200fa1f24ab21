/*
 * Answers file dialogs from queues a test fills. Each of openFiles, saveFile and browseFolder
 * first records the request with all its arguments. It then takes the next answer from its own
 * kind's queue, so open, save and folder answers never mix. The scoped holder swaps this double in
 * for the installed FileDialogs and reinstalls that one when it goes.
 */
#include "support/ScriptedFileDialogs.h"

namespace mipo::platform {

ScriptedFileDialogs::Answer ScriptedFileDialogs::next(std::vector<Answer>& queue)
{
    // An empty queue answers as a cancel, so an unscripted dialog returns nothing.
    if (queue.empty())
        return {true, {}};
    Answer answer = queue.front();
    queue.erase(queue.begin());
    return answer;
}

void ScriptedFileDialogs::answerCancel(Request::Kind kind)
{
    switch (kind) {
    case Request::Open: opens_.push_back({true, {}}); break;
    case Request::Save: saves_.push_back({true, {}}); break;
    case Request::Folder: folders_.push_back({true, {}}); break;
    }
}

std::optional<QStringList> ScriptedFileDialogs::openFiles(QWidget* owner, const QString& title, const QStringList& filters,
                                                          const QString& folder)
{
    requests_.push_back({Request::Open, owner, title, filters, 0, {}, folder});
    const Answer a = next(opens_);
    if (a.cancelled)
        return std::nullopt;
    // An open answered with an empty list returns that empty list, not a cancel.
    return a.values;
}

std::optional<QString> ScriptedFileDialogs::saveFile(QWidget* owner, const QString& title, const QStringList& filters,
                                                     int filterIndex, const QString& defaultName, const QString& folder)
{
    requests_.push_back({Request::Save, owner, title, filters, filterIndex, defaultName, folder});
    const Answer a = next(saves_);
    // Only the first value is used. A cancel, or an answer with no value, gives nothing.
    if (a.cancelled || a.values.isEmpty())
        return std::nullopt;
    return a.values.constFirst();
}

std::optional<QString> ScriptedFileDialogs::browseFolder(QWidget* owner, const QString& title, const QString& folder)
{
    requests_.push_back({Request::Folder, owner, title, {}, 0, {}, folder});
    const Answer a = next(folders_);
    if (a.cancelled || a.values.isEmpty())
        return std::nullopt;
    return a.values.constFirst();
}

ScopedScriptedFileDialogs::ScopedScriptedFileDialogs()
{
    auto dialogs = std::make_unique<ScriptedFileDialogs>();
    dialogs_ = dialogs.get();
    // What install gives back is held here until the destructor installs it again.
    previous_ = FileDialogs::install(std::move(dialogs));
}

ScopedScriptedFileDialogs::~ScopedScriptedFileDialogs()
{
    FileDialogs::install(std::move(previous_));
}

} // namespace mipo::platform
