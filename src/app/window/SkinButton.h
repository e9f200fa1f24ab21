#pragma once

#include <QAbstractButton>

namespace mipo::app {

// An image button of the skin: a tool-strip button in its highlighted or
// normal picture, or a title-bar button. Shows the pointing hand.
class SkinButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { ToolHighlighted, ToolNormal, Minimise, Close, Command };

    SkinButton(Look look, const QString& caption, QWidget* parent);
    Look look() const { return look_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Look look_;
    bool hover_ = false;
};

} // namespace mipo::app
