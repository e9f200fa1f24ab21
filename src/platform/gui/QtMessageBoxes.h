#pragma once

#include "platform/MessageBox.h"

namespace mipo::platform {

// The real message boxes: modal Qt boxes over the active window.
class QtMessageBoxes : public MessageBoxes {
public:
    MsgResult show(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon) override;
    MsgResult showWithDefault(const QString& text, const QString& title, MsgButtons buttons, MsgIcon icon,
                              MsgDefault defaultButton) override;
};

} // namespace mipo::platform
