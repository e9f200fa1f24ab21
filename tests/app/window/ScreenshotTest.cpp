#include "WindowFixture.h"

#include <QDir>
#include <QImage>

using namespace mipo;

namespace {

class Screenshot : public WindowFixture { };

// Every page drawn headless into build/screenshots/window-<n>.png for a look;
// the lit tool-strip button is the light one, the others dark.
TEST_F(Screenshot, EveryPageDrawsWithItsButtonLit)
{
    auto& w = start();
    const QString out = QStringLiteral(MIPO_BINARY_DIR "/screenshots");
    QDir().mkpath(out);
    for (int page = 0; page < 7; ++page) {
        w.imgTools_Click(page);
        const QImage shot = w.grab().toImage();
        ASSERT_EQ(shot.size(), w.size());
        shot.save(out + QStringLiteral("/window-%1.png").arg(page));
        for (int i = 0; i < 7; ++i) {
            const QRect button = part(w, QStringLiteral("imgTools%1").arg(i).toLatin1())->geometry();
            const QColor c = shot.pixelColor(button.center().x(), button.top() + 4);
            EXPECT_EQ(c.lightness() > 160, i == page) << "page " << page << " button " << i;
        }
    }
}

} // namespace
