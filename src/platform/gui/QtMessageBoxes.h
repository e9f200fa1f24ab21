#pragma once

#include "platform/MessageBox.h"

#include <QList>

class QFont;
class QWidget;

namespace mipo::platform {

// The real message boxes: modal Qt boxes owned by the window whose command
// raised them, centred over it, wide enough for their whole title and no
// larger than their screen (MsgRequest says what gives way).
class QtMessageBoxes : public MessageBoxes {
public:
    MsgResult ask(const MsgRequest& request) override;

    // The window a box of this owner belongs to: the owner's own window
    // while it is shown; without one, the modal window the user answers,
    // the active window, or else the program's main window. Null when the
    // program shows no window at all.
    static QWidget* ownerWindow(const QObject* owner);
    // The narrowest a box may be so that a window manager's title bar,
    // with its icon and buttons, still shows the whole title.
    static int widthForTitle(const QString& title);
    // The message boxes that Qt's own dialogs raise from this window (the
    // file dialog's question before it replaces a file) open as ours do.
    static void openBoxesOf(QWidget& window);
    // Where a box's text breaks into lines `width` pixels wide in this font:
    // the start of every line but the first.
    static QList<qsizetype> lineStarts(const QString& text, const QFont& font, int width);
};

} // namespace mipo::platform
