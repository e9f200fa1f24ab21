/*
 * Holds the appended pictures in pictures_ and draws them into image_, one square of ImageSize
 * rounded per picture from the left; paintEvent only copies image_. RefreshStrip also resizes the
 * widget to fit all the squares, and runs again on every resize and show. Saved properties keep
 * ImageCount as the last index, not the count.
 */
#include "controls/imgList.h"

#include "controls/Rounding.h"

#include <QPainter>
#include <limits>

namespace mipo::controls {

namespace {
constexpr size_t kMostPictures = 32768;
} // namespace

imgList::imgList(QWidget* parent)
    : QWidget(parent)
{
    UserControl_InitProperties();
}

void imgList::setImageSize(float value)
{
    imageSize_ = value;
    RefreshStrip();
    emit PropertyChanged(QStringLiteral("ImageSize"));
}

void imgList::setImage(const PictureRef& picture)
{
    AddPicture(picture);
}

void imgList::setImageCount(qint32 value)
{
    // The count always equals the number of pictures held.
    Q_UNUSED(value); // the count follows the pictures
}

PictureRef imgList::ImageData(const QVariant& Index) const
{
    bool ok = false;
    // Text is trimmed and parsed; other values are converted as numbers. Numbers outside the
    // 32-bit range are rejected before rounding, and 1.6 picks index 2.
    const double number = Index.typeId() == QMetaType::QString ? Index.toString().trimmed().toDouble(&ok) : Index.toDouble(&ok);
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return nullptr;
    const qint32 i = roundEven(number);
    if (i < 0 || i >= ImageCount())
        return nullptr;
    return pictures_[static_cast<size_t>(i)];
}

void imgList::AddPicture(const PictureRef& picture)
{
    if (pictures_.size() >= kMostPictures)
        return; // the index would no longer fit its 16 bits
    pictures_.push_back(picture);
    emit PropertyChanged(QStringLiteral("ImageCount"));
    // Every add announces ImageCount and each Image property again: the fifth picture raises six
    // signals.
    for (size_t i = 0; i < pictures_.size(); ++i)
        emit PropertyChanged(QStringLiteral("Image%1").arg(i));
    RefreshStrip();
}

void imgList::RefreshStrip()
{
    // resize() below raises resizeEvent, which calls back in here; the flag stops that second run.
    if (refreshing_)
        return;
    refreshing_ = true;
    const int side = std::max(roundEven(imageSize_), 0);
    const qint64 width = qint64(pictures_.size()) * side;
    // Ten pictures of side 16 make a 160 x 16 strip; the width is capped so it fits an int.
    resize(int(std::min<qint64>(width, std::numeric_limits<int>::max() / 2)), side);

    // The image follows the size the widget actually took, at least 1 x 1 so it is never null.
    image_ = QImage(std::max(this->width(), 1), std::max(height(), 1), QImage::Format_ARGB32_Premultiplied);
    image_.fill(palette().window().color());
    if (side > 0 && !image_.isNull()) {
        QPainter p(&image_);
        for (size_t i = 0; i < pictures_.size(); ++i) {
            const PictureRef& picture = pictures_[i];
            if (!picture || picture->isNull())
                continue;
            // only the picture's top-left square shows
            p.drawImage(QPoint(int(i) * side, 0), picture->image(), QRect(0, 0, side, side));
        }
    }
    refreshing_ = false;
    update();
}

void imgList::UserControl_InitProperties()
{
    imageSize_ = 16;
    pictures_.clear();
    RefreshStrip();
}

void imgList::UserControl_ReadProperties(const PropertyBag& bag)
{
    // Read values replace the fields without redrawing; the next resize or show draws them.
    imageSize_ = bag.ReadProperty(QStringLiteral("ImageSize"), 0).toFloat();
    // The saved number is the last index: 2 reads three pictures, and -1, written for an empty
    // list, reads none. Entries that hold no picture stay empty.
    const qint32 last = bag.ReadProperty(QStringLiteral("ImageCount"), 0).toInt();
    pictures_.clear();
    if (last >= 0 && static_cast<size_t>(last) < kMostPictures) {
        pictures_.resize(static_cast<size_t>(last) + 1);
        for (qint32 i = 0; i <= last; ++i) {
            const QVariant v = bag.ReadProperty(QStringLiteral("Image%1").arg(i), 0);
            if (v.metaType() == QMetaType::fromType<PictureRef>())
                pictures_[static_cast<size_t>(i)] = v.value<PictureRef>();
        }
    }
}

void imgList::UserControl_WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("ImageSize"), imageSize_, 0);
    bag.WriteProperty(QStringLiteral("ImageCount"), ImageCount() - 1, 0);
    for (qint32 i = 0; i < ImageCount(); ++i)
        bag.WriteProperty(QStringLiteral("Image%1").arg(i), QVariant::fromValue(pictures_[static_cast<size_t>(i)]), 0);
}

void imgList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

void imgList::resizeEvent(QResizeEvent*)
{
    RefreshStrip();
}

void imgList::showEvent(QShowEvent*)
{
    RefreshStrip();
}

} // namespace mipo::controls
