#pragma once

#include <QSize>
#include <optional>

class QWidget;

namespace mipo::platform {

// The size in twips of the screen a window is on (the primary screen when
// it has none yet); 1024 x 768 pixels without any screen. The layouts that
// depend on the screen read it here, so a test can fix it.
QSize ScreenTwips(const QWidget& window);
void setScreenTwipsOverride(std::optional<QSize> twips);

} // namespace mipo::platform
