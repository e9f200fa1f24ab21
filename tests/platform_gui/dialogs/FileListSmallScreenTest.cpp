// The file dialogs on a small screen: the test runs on an offscreen screen
// of 800 x 600 (small-screen.json), whose windows have a frame of their own.
#include "platform/gui/FileDialogs.h"
#include "platform/gui/ProgramLook.h"
#include "platform/gui/QtTranslations.h"
#include "DialogDriver.h"
#include "support/WaitUntil.h"

#include <QIcon>
#include <QScreen>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace mipo::platform;

namespace {

// The file list at the size each dialog opens with: every entry whole and in
// view, and the dialog, frame and all, on the screen.
TEST(FileListOnASmallScreen, EveryEntryShowsWholeAndTheDialogStaysOnTheScreen)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(800, 600)) << "run with small-screen.json";
    // As the program starts: its font, and Qt's texts, sizes and dates in Chinese.
    useProgramLook(QIcon());
    useChineseLocale(*qApp);
    // The dialogs keep their columns in the user's Qt settings: this test
    // starts from none and leaves the user's alone.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QTemporaryDir folder;
    ASSERT_TRUE(fillWithEntries(folder.path()));
    QtFileDialogs dialogs;
    const QStringList filters{QStringLiteral("所有支持文件 (*.swf *.flv)")};
    for (const auto& c : openAndSave(dialogs, nullptr, filters, folder.path())) {
        SCOPED_TRACE(c.dialog);
        QStringList cut{QStringLiteral("never shown")};
        QRect frame, screen;
        whenDialogOpens([&](QFileDialog* d) {
            waitUntil([&] { return (cut = cutEntries(*d, 4)).isEmpty(); }, 5000);
            frame = d->frameGeometry();
            screen = d->screen()->availableGeometry();
            d->reject();
        });
        c.open();
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
}

} // namespace
