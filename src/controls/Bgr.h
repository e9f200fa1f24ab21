#pragma once

#include <QColor>
#include <QtGlobal>

namespace mipo::controls {

// Colours reach the controls as 24-bit &HBBGGRR values (stored settings and
// the hosts use that form); this is the one place they become Qt colours.
inline QRgb bgrToRgb(qint32 bgr)
{
    return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

inline QColor bgrColor(qint32 bgr)
{
    return QColor::fromRgb(bgrToRgb(bgr));
}

inline qint32 rgbToBgr(QRgb rgb)
{
    return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}

} // namespace mipo::controls
