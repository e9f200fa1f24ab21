#pragma once

#include <QImage>
#include <QWidget>

namespace mipo::controls {

// A picture box: shows the image its owner last painted and reports mouse
// input with the button and shift codes hosts expect (Button 1 left, 2 right,
// 4 middle; Shift 1 Shift, 2 Ctrl, 4 Alt) in its own pixels. Click follows a
// left-button release over the box; a double click reports DblClick in place
// of the second press, as picture boxes do.
class DrawSurface : public QWidget {
    Q_OBJECT
public:
    explicit DrawSurface(QWidget* parent = nullptr);

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }
    // Makes the image the widget's size, keeping nothing of the old one.
    void matchImageToSize();

    static int vbButton(Qt::MouseButtons buttons);
    static int vbShift(Qt::KeyboardModifiers modifiers);

signals:
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void Click();
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage image_;
    bool afterDoubleClick_ = false;
};

} // namespace mipo::controls
