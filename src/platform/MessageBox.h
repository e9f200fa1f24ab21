#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace mipo::platform {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgResult { Ok, Cancel, Yes, No };
// The button that Enter presses, counted from the first of the set.
enum class MsgDefault { Button1, Button2, Button3 };

// Everything that asks a person something in a modal box goes through here.
// The program installs the real boxes at start-up (platform/gui); tests
// install a double of their own that records what was shown and answers
// from a script. With nothing installed, boxes are recorded to stderr and
// answered with the default button, so library code never blocks.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // An empty title means the application's title.
    virtual MsgResult show(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon) = 0;
    // The same with another button than the first preselected, so that Enter
    // does not confirm what the question guards. Boxes that cannot preselect
    // show the box as it is.
    virtual MsgResult showWithDefault(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon,
                                      MsgDefault defaultButton);

    static MessageBoxes& current();
    // Installs a new implementation; returns the old one so a test can put it back.
    static std::unique_ptr<MessageBoxes> install(std::unique_ptr<MessageBoxes> boxes);
};

// Shorthand for the common calls.
MsgResult msgBox(const QString& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                 const QString& title = {}, MsgDefault defaultButton = MsgDefault::Button1);

// The title every box without a title of its own shows.
QString applicationTitle();

// The answer of the preselected button, as Enter gives it.
MsgResult defaultAnswer(MsgButtons buttons, MsgDefault defaultButton = MsgDefault::Button1);

} // namespace mipo::platform
