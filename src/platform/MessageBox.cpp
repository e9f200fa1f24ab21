#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <cstdio>

namespace mipo::platform {
namespace {

MsgResult firstButton(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
        return MsgResult::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return MsgResult::Yes;
    }
    return MsgResult::Ok;
}

class StderrMessageBoxes : public MessageBoxes {
public:
    MsgResult show(const QString& text, const QString& title, MsgButtons buttons, MsgIcon) override
    {
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(title.isEmpty() ? applicationTitle() : title), qUtf8Printable(text));
        return firstButton(buttons);
    }
};

std::unique_ptr<MessageBoxes>& slot()
{
    static std::unique_ptr<MessageBoxes> boxes = std::make_unique<StderrMessageBoxes>();
    return boxes;
}

} // namespace

MessageBoxes& MessageBoxes::current() { return *slot(); }

std::unique_ptr<MessageBoxes> MessageBoxes::install(std::unique_ptr<MessageBoxes> boxes)
{
    std::unique_ptr<MessageBoxes> old = std::move(slot());
    slot() = boxes ? std::move(boxes) : std::make_unique<StderrMessageBoxes>();
    return old;
}

MsgResult msgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title)
{
    return MessageBoxes::current().show(text, title, buttons, icon);
}

QString applicationTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("mipoview") : name;
}

MsgResult ScriptedMessageBoxes::show(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon)
{
    shown_.push_back({text, title, buttons, icon});
    if (answers_.empty())
        return firstButton(buttons);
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

ScopedScriptedMessageBoxes::~ScopedScriptedMessageBoxes() { MessageBoxes::install(std::move(previous_)); }

} // namespace mipo::platform
