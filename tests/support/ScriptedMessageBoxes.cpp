#include "support/ScriptedMessageBoxes.h"

namespace mipo::platform {

MsgResult ScriptedMessageBoxes::show(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon)
{
    return showWithDefault(text, title, buttons, icon, MsgDefault::Button1);
}

MsgResult ScriptedMessageBoxes::showWithDefault(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon,
                                                MsgDefault defaultButton)
{
    shown_.push_back({text, title, buttons, icon, defaultButton});
    if (answers_.empty())
        return defaultAnswer(buttons); // unscripted: the first button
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
