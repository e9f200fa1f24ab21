/*
 * Loads the controls' skin images from Qt resources, each once on first use, into function-local
 * statics converted to RGB32. Resource registration runs once before the first load. A missing
 * resource is logged and gives a null image, not a failure.
 */
#include "controls/Skins.h"

#include <QDebug>

static void initControlResources()
{
    // The resources live in a static library: nothing pulls them in unless asked.
    Q_INIT_RESOURCE(controls);
}

namespace mipo::controls::Skins {

namespace {

QImage load(const QString& name)
{
    // Static initialisation runs the registration exactly once, even if several threads make the
    // first call together.
    static const bool ready = (initControlResources(), true);
    Q_UNUSED(ready);
    QImage image(QStringLiteral(":/controls/") + name);
    if (image.isNull())
        qWarning() << "control skin missing:" << name;
    return image.convertToFormat(QImage::Format_RGB32);
}

// A look's file holds its three blocks side by side.
std::array<QImage, 3> loadLook(int look)
{
    const QImage strip = load(QStringLiteral("progress_look%1.png").arg(look));
    // Each block is 8 x 10 pixels, taken at x = 0, 8 and 16.
    return {strip.copy(0, 0, 8, 10), strip.copy(8, 0, 8, 10), strip.copy(16, 0, 8, 10)};
}

} // namespace

const QImage& headerBar()
{
    static const QImage skin = load(QStringLiteral("header_bar.png"));
    return skin;
}

const QImage& scrollBar()
{
    static const QImage skin = load(QStringLiteral("scroll_bar.png"));
    return skin;
}

const QImage& progressFrame()
{
    static const QImage frame = load(QStringLiteral("progress_frame.png"));
    return frame;
}

const std::array<QImage, 3>& progressLook(int look)
{
    static const std::array<std::array<QImage, 3>, 8> looks = {
        loadLook(0), loadLook(1), loadLook(2), loadLook(3), loadLook(4), loadLook(5), loadLook(6), loadLook(7),
    };
    // The look is clamped to 0..7: 9 gives 7 and -1 gives 0. All eight looks load on the first
    // call.
    return looks[static_cast<size_t>(qBound(0, look, 7))];
}

const QImage& progressBlank()
{
    static const QImage blank = load(QStringLiteral("progress_blank.png"));
    return blank;
}

} // namespace mipo::controls::Skins
