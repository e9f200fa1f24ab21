/*
 * Message boxes a test scripts. ask() records what each box shows and runs the next whileOpen
 * action, as a box's own event loop would. It then answers from the queue. The scoped holder
 * installs the double and puts back the one before.
 */
#include "support/ScriptedMessageBoxes.h"

namespace mipo::platform {

namespace {

QWidget* windowOf(const QObject* owner)
{
    // Takes the window of the nearest widget among the owner and its parents; null when there is
    // none.
    for (; owner; owner = owner->parent())
        if (const auto* widget = qobject_cast<const QWidget*>(owner))
            return widget->window();
    return nullptr;
}

} // namespace

MsgResult ScriptedMessageBoxes::ask(const MsgRequest& request)
{
    const size_t index = shown_.size();
    shown_.push_back({request.shownText(), request.title, request.buttons, request.icon, request.defaultButton, request.owner,
                      windowOf(request.owner), request.shown()});
    if (!meanwhile_.empty()) {
        const std::function<void()> meanwhile = std::move(meanwhile_.front());
        meanwhile_.erase(meanwhile_.begin());
        meanwhile();
        // The action may have cleared shown(), so the entry is updated only if it still exists.
        // The text is read again because it may have grown meanwhile.
        if (index < shown_.size()) {
            shown_[index].text = request.shownText();
            shown_[index].named = request.shown();
        }
    }
    if (answers_.empty())
        return defaultAnswer(request.buttons); // unscripted: the first button
    const MsgResult r = answers_.front();
    answers_.erase(answers_.begin());
    return r;
}

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList out;
    for (const auto& s : shown_)
        out << s.text;
    return out;
}

ScopedScriptedMessageBoxes::ScopedScriptedMessageBoxes()
{
    auto boxes = std::make_unique<ScriptedMessageBoxes>();
    boxes_ = boxes.get();
    previous_ = MessageBoxes::install(std::move(boxes));
}

ScopedScriptedMessageBoxes::~ScopedScriptedMessageBoxes()
{
    MessageBoxes::install(std::move(previous_));
}

} // namespace mipo::platform
