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
        QString text, title;
        MsgButtons buttons;
        MsgIcon icon;
        MsgDefault defaultButton = MsgDefault::Button1;
        const QObject* owner = nullptr; // as given; valid while the owner lives
        QPointer<QWidget> window;       // the window the owner belongs to, null without one
    };
    MsgResult ask(const MsgRequest& request) override;
    void answer(MsgResult result) { answers_.push_back(result); }
    const std::vector<Shown>& shown() const { return shown_; }
    QStringList texts() const;
    void clear() { shown_.clear(); }
    // Runs while each box is up, before it is answered: what the window shows behind it.
    void whileShown(std::function<void(const Shown&)> look) { look_ = std::move(look); }

private:
    std::vector<Shown> shown_;
    std::vector<MsgResult> answers_;
    std::function<void(const Shown&)> look_;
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
