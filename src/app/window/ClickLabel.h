#pragma once

#include <QLabel>

namespace mipo::app {

// A caption that acts as the image button beside it: a click only forwards.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    ClickLabel(const QString& text, QWidget* parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace mipo::app
