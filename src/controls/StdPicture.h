#pragma once

#include <QFont>
#include <QImage>
#include <memory>

namespace mipo::controls {

// A font object shared by reference: a control that holds one shows later
// changes made to it through any other holder.
using StdFont = std::shared_ptr<QFont>;

inline StdFont makeFont(const QFont& font)
{
    return std::make_shared<QFont>(font);
}

// A picture object shared by reference. A bitmap is drawn by its pixels (a
// 32-bit one with an alpha channel blended pixel by pixel); an icon is drawn
// over what lies under it. Sizes are reported in HIMETRIC units (hundredths of
// a millimetre) at a fixed 96 pixels per inch, as picture objects do.
class StdPicture {
public:
    enum class Type { Bitmap, Icon };

    StdPicture() = default;
    StdPicture(QImage image, Type type = Type::Bitmap)
        : image_(std::move(image))
        , type_(type)
    {
    }

    const QImage& image() const { return image_; }
    Type type() const { return type_; }
    bool isNull() const { return image_.isNull(); }

    qint32 Width() const { return pixelsToHimetric(image_.width()); }
    qint32 Height() const { return pixelsToHimetric(image_.height()); }

    static qint32 pixelsToHimetric(qint32 pixels);
    static qint32 himetricToPixels(double himetric);

private:
    QImage image_;
    Type type_ = Type::Bitmap;
};

using PictureRef = std::shared_ptr<StdPicture>;

inline PictureRef makePicture(QImage image, StdPicture::Type type = StdPicture::Type::Bitmap)
{
    return std::make_shared<StdPicture>(std::move(image), type);
}

} // namespace mipo::controls
