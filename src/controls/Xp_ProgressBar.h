#pragma once

#include "controls/PropertyBag.h"

#include <QImage>
#include <QWidget>
#include <array>

namespace mipo::controls {

// A progress bar drawn from small pictures: a rounded frame stretched to the
// control, and inside it 8-pixel blocks 10 pixels apart that grow with Value
// (block mode, Style 0), or a group of three fading bars that steps right on
// every Value and wraps (moving mode, any other Style). Values outside
// Min .. Max are refused with an "Error" message box and change nothing.
class Xp_ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit Xp_ProgressBar(QWidget* parent = nullptr);

    qint32 Value() const { return value_; }
    void setValue(qint32 value);
    qint32 Style() const { return style_; }
    using QWidget::setStyle;
    void setStyle(qint32 value);
    qint32 ProgressLook() const { return progressLook_; }
    void setProgressLook(qint32 value);
    qint32 Min() const { return min_; }
    void setMin(qint32 value);
    qint32 Max() const { return max_; }
    void setMax(qint32 value);

    void UserControl_InitProperties();
    void UserControl_ReadProperties(const PropertyBag& bag);
    void UserControl_WriteProperties(PropertyBag& bag) const;
    // The full redraw: the empty frame, ready for blocks from the left.
    void UserControl_Resize();

    const QImage& image() const { return image_; }
    int nextBlockX() const { return x_; }
    bool isFull() const { return full_; }
    int movingX() const { return p_; }
    // The block pictures of the current look: 0 palest, 2 strongest.
    const QImage& pc(int index) const { return pc_[static_cast<size_t>(index)]; }

signals:
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyLook(qint32 look);
    void ResetProgress();
    void DrawBlocks();
    void DrawLastBlock();
    void DrawMarquee();
    void stretch(const QImage& picture, int x, int y, int w, int h);
    static void refuse(const char* text);

    qint32 value_ = 0;
    qint32 style_ = 0;
    qint32 progressLook_ = 0;
    qint32 min_ = 0;
    qint32 max_ = 100;

    int W_ = 0;
    int H_ = 0;
    int blockW_ = 8;
    int blockH_ = 10;
    int x_ = 4;
    bool full_ = false;
    qint32 previous_ = 0;
    int p_ = 4;
    std::array<QImage, 3> pc_;
    QImage image_;
};

} // namespace mipo::controls
