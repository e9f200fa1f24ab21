/*
 * A process-wide slot holds the MessageBoxes in use. It starts as a recorder that writes each box
 * to stderr. install swaps in another implementation and hands the previous one back, and current
 * dereferences the slot. show, showWithDefault and both msgBox overloads each build a MsgRequest,
 * with titleOf supplying the title, and pass it to ask. defaultAnswer maps the preselected button
 * onto the button set, and the stderr recorder answers every box with it.
 */
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <cstdio>

namespace mipo::platform {

MsgResult defaultAnswer(MsgButtons buttons, MsgDefault defaultButton)
{
    // A default past the end of the set falls to the set's last answer. Button3 with OkCancel
    // gives Cancel, and any default with Ok gives Ok.
    const int index = defaultButton == MsgDefault::Button3 ? 2 : defaultButton == MsgDefault::Button2 ? 1 : 0;
    switch (buttons) {
    case MsgButtons::Ok: return MsgResult::Ok;
    case MsgButtons::OkCancel: return index == 0 ? MsgResult::Ok : MsgResult::Cancel;
    case MsgButtons::YesNo: return index == 0 ? MsgResult::Yes : MsgResult::No;
    case MsgButtons::YesNoCancel: return index == 0 ? MsgResult::Yes : index == 1 ? MsgResult::No : MsgResult::Cancel;
    }
    return MsgResult::Ok;
}

void MsgText::setText(const NamedText& text)
{
    // An equal text emits nothing, so an open box is not told of a text it already shows.
    if (text == text_)
        return;
    text_ = text;
    emit changed(text_);
}

namespace {

class StderrMessageBoxes : public MessageBoxes {
public:
    MsgResult ask(const MsgRequest& r) override
    {
        // What is printed is the text shown now, which is the growing text when one is set. An
        // empty title prints as the application's title.
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(r.title.isEmpty() ? applicationTitle() : r.title),
                     qUtf8Printable(r.shownText()));
        return defaultAnswer(r.buttons, r.defaultButton);
    }
};

std::unique_ptr<MessageBoxes>& slot()
{
    // Built on first use, so a box asked for during start-up still finds an implementation.
    static std::unique_ptr<MessageBoxes> boxes = std::make_unique<StderrMessageBoxes>();
    return boxes;
}

} // namespace

MessageBoxes& MessageBoxes::current()
{
    return *slot();
}

std::unique_ptr<MessageBoxes> MessageBoxes::install(std::unique_ptr<MessageBoxes> boxes)
{
    std::unique_ptr<MessageBoxes> old = std::move(slot());
    // A null argument puts a fresh stderr recorder in place, so current() never dereferences an
    // empty pointer.
    slot() = boxes ? std::move(boxes) : std::make_unique<StderrMessageBoxes>();
    return old;
}

MsgResult MessageBoxes::show(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon)
{
    return ask({text, titleOf(title, icon), buttons, icon, MsgDefault::Button1, nullptr});
}

MsgResult MessageBoxes::showWithDefault(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon,
                                        MsgDefault defaultButton)
{
    return ask({text, titleOf(title, icon), buttons, icon, defaultButton, nullptr});
}

MsgResult msgBox(const QObject* owner, const NamedText& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                 MsgDefault defaultButton)
{
    return MessageBoxes::current().ask({text, titleOf(title, icon), buttons, icon, defaultButton, owner});
}

QString titleOf(const QString& title, MsgIcon icon)
{
    if (!title.isEmpty())
        return title;
    switch (icon) {
    case MsgIcon::Exclamation: return QStringLiteral("警告");
    case MsgIcon::Critical: return QStringLiteral("错误");
    case MsgIcon::None:
    case MsgIcon::Information:
    case MsgIcon::Question: break;
    }
    return {};
}

MsgResult msgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title, MsgDefault defaultButton)
{
    // The QString converts to a NamedText that names nothing.
    return msgBox(nullptr, text, buttons, icon, title, defaultButton);
}

QString applicationTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("mipoview") : name;
}

} // namespace mipo::platform
