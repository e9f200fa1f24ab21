#pragma once

#include "controls/PropertyBag.h"
#include "controls/StdPicture.h"

#include <QImage>
#include <QVariant>
#include <QWidget>
#include <vector>

namespace mipo::controls {

// A row of pictures, each shown in a square of ImageSize pixels, side by side
// from the left. Pictures are only ever appended (by setting Image); the
// strip sizes itself to hold them all and keeps them with its properties.
class imgList : public QWidget {
    Q_OBJECT
public:
    explicit imgList(QWidget* parent = nullptr);

    float ImageSize() const { return imageSize_; }
    void setImageSize(float value);
    // Reading Image gives no picture; setting it appends one.
    PictureRef Image() const { return nullptr; }
    void setImage(const PictureRef& picture);
    qint32 ImageCount() const { return static_cast<qint32>(pictures_.size()); }
    void setImageCount(qint32 value);
    // The picture at an index given as a number or as text that reads as
    // one; no picture for anything else or an index outside the list.
    PictureRef ImageData(const QVariant& Index) const;

    void UserControl_InitProperties();
    void UserControl_ReadProperties(const PropertyBag& bag);
    void UserControl_WriteProperties(PropertyBag& bag) const;

    const QImage& image() const { return image_; }

signals:
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void AddPicture(const PictureRef& picture);
    void RefreshStrip();

    float imageSize_ = 16;
    std::vector<PictureRef> pictures_;
    QImage image_;
    bool refreshing_ = false;
};

} // namespace mipo::controls
