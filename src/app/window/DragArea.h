#pragma once

#include <QWidget>

#include <functional>

namespace mipo::app {

// The drag band of a borderless window: holding the left button over it moves
// the window. One press starts one move of the window manager's: once it has
// taken the pointer, this widget sees neither the moves nor the release, and
// a move started again from a stale "button held" would leave the window
// following the pointer after the button is up.
class DragArea : public QWidget {
public:
    // startMove asks for the move and says whether the window manager took it.
    // With doubleClicked the band also answers a double click: the move then
    // waits until the pointer has really moved with the button held, since a
    // move taken by the window manager at the press swallows the second click.
    DragArea(std::function<bool()> startMove, QWidget* parent, std::function<void()> doubleClicked = {});

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    std::function<bool()> startMove_;
    std::function<void()> doubleClicked_;
    bool moving_ = false; // this press has started its move
    QPoint pressedAt_;
};

} // namespace mipo::app
