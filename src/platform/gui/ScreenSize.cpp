/*
 * Reports the screen size in twips. A size fixed through the override wins for every window until
 * an empty optional clears it.
 */
#include "platform/gui/ScreenSize.h"

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace mipo::platform {
namespace {

std::optional<QSize> g_override;

} // namespace

QSize ScreenTwips(const QWidget& window)
{
    if (g_override)
        return *g_override;
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // Without any screen, the fallback of 1024 x 768 pixels goes through the same twips conversion
    // as a real screen.
    const QSize px = screen ? screen->geometry().size() : QSize(1024, 768);
    return {twips(px.width()), twips(px.height())};
}

void setScreenTwipsOverride(std::optional<QSize> twips)
{
    g_override = twips;
}

} // namespace mipo::platform
