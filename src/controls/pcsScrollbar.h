#pragma once

#include "controls/PropertyBag.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace mipo::controls {

// A vertical scroll bar drawn from a 64 x 48 skin, 16 pixels wide. No page
// area: the arrows step by one pixel (then repeat while held), the thumb drags,
// and Up/Down keys and the wheel step by one while the cursor is over the bar.
// Scroll is raised on every Value write, also when the value did not change.
class pcsScrollbar : public QWidget {
    Q_OBJECT
public:
    enum Mode { Idle = 0, OverUp = 1, PressUp = 2, OverDown = 3, PressDown = 4, Dragging = 5 };
    static constexpr int BarWidth = 16;

    explicit pcsScrollbar(QWidget* parent = nullptr);

    double Max() const { return max_; }
    void setMax(double value);
    double Value() const { return value_; }
    void setValue(double value);

    // A new bar: the skin, Max 100, Value 0.
    void InitProperties();
    // Saved values go back as they were, without clipping and without Scroll.
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // Mouse input in bar pixels; Button 1 left, 2 right, 4 middle.
    void UserControl_MouseDown(int Button, int Shift, float X, float Y);
    void UserControl_MouseMove(int Button, int Shift, float X, float Y);
    void UserControl_MouseUp(int Button, int Shift, float X, float Y);
    // Keyboard and wheel catcher: 0 "Up", 1 "Idle", 2 "Down".
    void cb_Click(int index);
    // Timer ticks, callable directly by tests.
    void tmrDey_Timer();
    void tmrOver_Timer();

    int mode() const { return mode_; }
    int thumbTop() const { return thumbTop_; }
    int thumbHeight() const { return thumbHeight_; }
    int repeatCounter() const { return repeatCounter_; }
    bool repeating() const { return tmrDey_.isActive(); }
    bool watchingLeave() const { return tmrOver_.isActive(); }
    const QImage& image() const { return image_; }

    // Tells whether the cursor is over the bar; tests replace the probe.
    void setMouseOverProbe(std::function<bool()> probe) { mouseOver_ = std::move(probe); }

signals:
    void Scroll();
    // Declared for hosts; the bar never raises it.
    void MouseLeave();
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void DrawBar();
    void moveHandling(int Button, float X, float Y);
    bool IsMouseOver() const;
    void step(double delta) { setValue(value_ + delta); }

    double max_ = 100;
    double value_ = 0;
    int mode_ = Idle;
    int downTop_ = 0;
    int thumbTop_ = 24;
    int thumbHeight_ = 30;
    float grabOffset_ = 0;
    int repeatCounter_ = 0;
    int wheelRest_ = 0;
    QTimer tmrDey_;
    QTimer tmrOver_;
    QImage image_;
    std::function<bool()> mouseOver_;
};

} // namespace mipo::controls
