#include "app/window/ShapeMe.h"

#include "platform/MessageBox.h"

#include <QWidget>

namespace mipo::app {

namespace {

qint32 bgrAt(const QImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return -1;
    const QRgb c = image.pixel(x, y);
    return qint32(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

} // namespace

std::vector<ShapeRun> ShapeMeRuns(const QImage& surface, qint32 keyColour, int W, int H)
{
    std::vector<ShapeRun> runs;
    for (int y = 0; y <= H; ++y) {
        bool open = false;
        ShapeRun run{y, 0, 0};
        for (int x = 0; x <= W; ++x) {
            if (bgrAt(surface, x, y) == keyColour) {
                if (open) {
                    run.end = x;
                } else {
                    open = true;
                    run.start = run.end = x;
                }
            } else if (open) {
                runs.push_back(run);
                open = false;
            }
        }
        if (open) // only when the image is larger than W x H
            runs.push_back(run);
    }
    return runs;
}

QRegion ShapeMeRegion(const std::vector<ShapeRun>& runs, int W, int H)
{
    QRegion region(0, 0, W, H);
    for (const ShapeRun& r : runs)
        region -= QRegion(r.start, r.y, r.end + 1 - r.start, 1);
    return region;
}

void ShapeMe(qint32 keyColour, bool /*rowScan*/, QWidget* form, QWidget* pictureBox)
{
    if ((form != nullptr) == (pictureBox != nullptr)) {
        platform::msgBox(
            form ? form : pictureBox,
            QStringLiteral(
                "Must pass in the name of either a Form OR a PictureBox. TransForm received NONE or BOTH. Function failed."),
            platform::MsgButtons::Ok, platform::MsgIcon::None, QStringLiteral("ShapeMe Subroutine"));
        return;
    }
    // The scan order does not change which pixels are key-coloured, so both
    // orders give the same shape.
    QWidget* target = form ? form : pictureBox;
    const int W = target->width();
    const int H = target->height();
    const QImage surface = target->grab().toImage();
    QRegion shape = ShapeMeRegion(ShapeMeRuns(surface, keyColour, W, H), W, H);
    // To a widget an empty mask means no mask, the whole widget; a shape
    // with every pixel cut away is a region that lies outside it.
    if (shape.isEmpty())
        shape = QRegion(-1, -1, 1, 1);
    target->setMask(shape);
}

} // namespace mipo::app
