#pragma once

#include "platform/NamedText.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

namespace mipo::platform {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgResult { Ok, Cancel, Yes, No };
// The button that Enter presses, counted from the first of the set.
enum class MsgDefault { Button1, Button2, Button3 };

// The text of a box that may still grow while the box is open (one box
// naming every address refused while it is up, say): the box shows each new
// text as it is set. Whoever raises the box keeps this until it has closed.
class MsgText : public QObject {
    Q_OBJECT
public:
    explicit MsgText(NamedText text)
        : text_(std::move(text))
    {
    }
    const NamedText& text() const { return text_; }
    void setText(const NamedText& text);

signals:
    void changed(const mipo::platform::NamedText& text);

private:
    NamedText text_;
};

// One box: what it says and asks, and whose it is. The owner is any object
// of the window whose command raised the box (the window itself, a page or
// a control on it): the box belongs to that window and opens over it. A box
// without an owner goes with the window the user works in.
//
// A box always fits its screen, its frame and buttons included. A text too
// large for it shows its names (NamedText) cut, each keeping what tells it
// from the others: its file name before its folder, its end before its
// middle. The rest of the text, the cause of a failure or a question, it
// shows whole; only a text too large even so loses its middle.
struct MsgRequest {
    NamedText text;
    QString title; // empty: the application's title
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    MsgDefault defaultButton = MsgDefault::Button1;
    const QObject* owner = nullptr;
    // When set, the box says what this says, now and as it changes while
    // the box is open, in place of `text`.
    const MsgText* growingText = nullptr;

    // What the box says now.
    const NamedText& shown() const { return growingText ? growingText->text() : text; }
    const QString& shownText() const { return shown().text(); }
};

// Everything that asks a person something in a modal box goes through here.
// The program installs the real boxes at start-up (platform/gui); tests
// install a double of their own that records what was shown and answers
// from a script. With nothing installed, boxes are recorded to stderr and
// answered with the default button, so library code never blocks.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MsgResult ask(const MsgRequest& request) = 0;

    // The same without an owner.
    MsgResult show(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon);
    MsgResult showWithDefault(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon,
                              MsgDefault defaultButton);

    static MessageBoxes& current();
    // Installs a new implementation; returns the old one so a test can put it back.
    static std::unique_ptr<MessageBoxes> install(std::unique_ptr<MessageBoxes> boxes);
};

// Shorthand for the common calls: a command names its window as the owner.
MsgResult msgBox(const QObject* owner, const NamedText& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                 const QString& title = {}, MsgDefault defaultButton = MsgDefault::Button1);
// Without an owner, for code that has no window of its own.
MsgResult msgBox(const QString& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                 const QString& title = {}, MsgDefault defaultButton = MsgDefault::Button1);

// The title every box without a title of its own shows.
QString applicationTitle();
// The title a box shows: its own, or for a box with the warning or the
// error icon, which tells of something that failed, "警告" or "错误" (every
// such box says so in its title too); empty for the application's.
QString titleOf(const QString& title, MsgIcon icon);

// The answer of the preselected button, as Enter gives it.
MsgResult defaultAnswer(MsgButtons buttons, MsgDefault defaultButton = MsgDefault::Button1);

} // namespace mipo::platform
