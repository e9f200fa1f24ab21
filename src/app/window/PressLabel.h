#pragma once

#include <QLabel>
#include <functional>

namespace mipo::app {

// A label that acts on the mouse press: thumbnails, titles, arrows and the author link.
class PressLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace mipo::app
