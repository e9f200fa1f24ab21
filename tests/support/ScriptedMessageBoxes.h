#pragma once

#include "platform/MessageBox.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace mipo::platform {

// Test double: records every box and answers from a queue (default: the first button).
class ScriptedMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        QString text; // what the box said when it closed (a growing text may have grown while it was open)
        QString title;
        MsgButtons buttons;
        MsgIcon icon;
        MsgDefault defaultButton = MsgDefault::Button1;
        const QObject* owner = nullptr; // as given; valid while the owner lives
        QPointer<QWidget> window;       // the window the owner belongs to, null without one
        NamedText named = {};           // the text with the places of the files, folders or addresses it names
        // The names, as they stand in the text.
        QStringList names() const { return named.nameTexts(); }
    };
    MsgResult ask(const MsgRequest& request) override;
    void answer(MsgResult result) { answers_.push_back(result); }
    // What happens while the next box is open, before it is answered (the
    // events a real box's own event loop would let through).
    void whileOpen(std::function<void()> meanwhile) { meanwhile_.push_back(std::move(meanwhile)); }
    const std::vector<Shown>& shown() const { return shown_; }
    QStringList texts() const;
    void clear() { shown_.clear(); }

private:
    std::vector<Shown> shown_;
    std::vector<MsgResult> answers_;
    std::vector<std::function<void()>> meanwhile_;
};

// Installs a ScriptedMessageBoxes for the lifetime of a test and puts the old one back.
class ScopedScriptedMessageBoxes {
public:
    ScopedScriptedMessageBoxes();
    ~ScopedScriptedMessageBoxes();
    ScriptedMessageBoxes& operator*() { return *boxes_; }
    ScriptedMessageBoxes* operator->() { return boxes_; }

private:
    ScriptedMessageBoxes* boxes_;
    std::unique_ptr<MessageBoxes> previous_;
};

} // namespace mipo::platform
