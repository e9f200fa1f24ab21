// Message boxes and dialogs as a user sees them: on a private X server with
// a window manager (openbox), their place, size, title and icon read back
// from the server, the window manager's frame included. The program starts
// the server and the window manager before the application connects.
#include "platform/gui/FileDialogs.h"
#include "platform/gui/ProgramLook.h"
#include "platform/gui/QtMessageBoxes.h"
#include "platform/gui/QtTranslations.h"
#include "support/RuntimeDir.h"
#include "support/WaitUntil.h"
#include "DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <string>

// Xlib's macros clash with Qt's names: its headers come last.
#include "UserDesktop.h"
#include "support/XWindows.h"

using namespace mipo::platform;

namespace {

// The program's icon in these tests: a mark no default icon has.
QIcon testIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 160));
    QPainter(&image).fillRect(8, 8, 16, 16, QColor(20, 200, 40));
    return QIcon(QPixmap::fromImage(image));
}

std::string show(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The X server's view of the program's windows, on a connection of the test's own.
class ServerView {
public:
    bool open() const { return display_ != nullptr; }

    // The whole window as the window manager shows it, frame included; empty
    // until the window manager has framed it.
    QRect frame(WId client) { return framedGeometry(display_.get(), Window(client)); }
    // Where the window manager writes the title, and how much of it shows.
    using Title = TitleLabel;
    std::optional<Title> title(WId client) { return titleLabel(display_.get(), Window(client)); }
    // The title the window gives the window manager.
    QString name(WId client) { return windowText(display_.get(), Window(client), "_NET_WM_NAME"); }
    // The icon the window gives the window manager for its title bar.
    QImage icon(WId client) { return windowIcon(display_.get(), Window(client)); }

private:
    XConnection display_ = connectX();
};

// What the user sees of a box or dialog once the window manager has shown it.
struct Seen {
    QString title;
    QRect frame;
    std::optional<ServerView::Title> label;
    QImage icon;
};

// The box the program shows now, or none.
QMessageBox* shownBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Waits for the window to come to rest on screen under the window manager
// and notes what it shows; the frame stays empty when it never does.
Seen seeOnScreen(ServerView& server, QWidget& window)
{
    Seen seen;
    const WId id = window.winId();
    QRect last;
    QElapsedTimer still;
    const bool settled = waitUntil(
        [&] {
            const QRect now = server.frame(id);
            if (now != last || !still.isValid()) {
                last = now;
                still.start();
            }
            return last.isValid() && still.elapsed() >= 300;
        },
        15000);
    if (!settled)
        return seen;
    seen.frame = last;
    seen.title = server.name(id);
    seen.label = server.title(id);
    seen.icon = server.icon(id);
    return seen;
}

// A window of the program's size, without a frame of its own as the program's are.
class ProgramWindow : public QWidget {
public:
    explicit ProgramWindow(const QRect& place)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setWindowTitle(QStringLiteral("mipoview"));
        setGeometry(place);
    }
};

class DialogsUnderOpenbox : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.open()); }
    ServerView server;
};

TEST_F(DialogsUnderOpenbox, EveryBoxOpensCentredOverItsWindowWithItsWholeTitle)
{
    // The main window's size, in the middle of the screen and near its corner.
    for (const QRect& place : {QRect(160, 100, 961, 605), QRect(40, 30, 961, 605)}) {
        SCOPED_TRACE(show(place));
        ProgramWindow main(place);
        main.show();
        ASSERT_TRUE(waitUntil([&] { return server.frame(main.winId()).isValid(); }, 15000));
        const QRect over = server.frame(main.winId());

        QtMessageBoxes boxes;
        const struct {
            const char* text;
            const char* title; // empty: the application's
            MsgButtons buttons;
        } cases[] = {
            {"合集名称不能为空！", "", MsgButtons::Ok},
            {"保存成功！", "", MsgButtons::Ok},
            {"你确认要移除所有的文件列表吗？", "询问", MsgButtons::YesNo},
            {"是否要中断下载？（确定/取消）", "derever - 警告", MsgButtons::OkCancel},
            {"列表中有部分视频并不是分段视频，是否移除？（是/否）", "", MsgButtons::YesNo},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            Seen seen;
            QTimer::singleShot(0, [&] {
                QMessageBox* box = shownBox();
                if (!box)
                    return;
                seen = seeOnScreen(server, *box);
                box->buttons().value(0)->click();
            });
            MsgRequest request;
            request.text = QString::fromUtf8(c.text);
            request.title = QString::fromUtf8(c.title);
            request.buttons = c.buttons;
            request.owner = &main;
            boxes.ask(request);

            ASSERT_TRUE(seen.frame.isValid()) << "the box never came to rest on screen";
            const QPoint offCentre = seen.frame.center() - over.center();
            EXPECT_LE(std::abs(offCentre.x()), 2) << "box " << show(seen.frame) << " over " << show(over);
            EXPECT_LE(std::abs(offCentre.y()), 2) << "box " << show(seen.frame) << " over " << show(over);
            ASSERT_TRUE(seen.label);
            EXPECT_TRUE(seen.label->whole()) << "title drawn from " << seen.label->inkLeft << " to " << seen.label->inkRight
                                             << " in a label " << seen.label->width << " wide, box " << show(seen.frame);
        }
    }
}

TEST_F(DialogsUnderOpenbox, TheSaveDialogsReplaceQuestionOpensTheSameWay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile existing(dir.filePath(QStringLiteral("mix.flv")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    ProgramWindow main(QRect(160, 100, 961, 605));
    main.show();
    QtMessageBoxes boxes; // the program's boxes are installed
    QtFileDialogs dialogs;

    QRect dialogFrame;
    Seen seen;
    whenDialogOpens([&](QFileDialog* d) {
        dialogFrame = seeOnScreen(server, *d).frame;
        // The question comes up inside the dialog's accept: looked at from the next tick.
        QTimer::singleShot(0, qApp, [&] {
            QMessageBox* box = shownBox();
            if (!box) {
                d->reject();
                return;
            }
            seen = seeOnScreen(server, *box);
            box->button(QMessageBox::Yes)->click();
        });
        // Typed into the name box, which has the focus.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            ADD_FAILURE() << "no name box";
            d->reject();
            return;
        }
        name->setText(QStringLiteral("mix.flv"));
        QMetaObject::invokeMethod(d, "accept");
    });
    const auto chosen =
        dialogs.saveFile(&main, QStringLiteral("保存文件"), {QStringLiteral("FLV视频(*.flv) (*.flv)")}, 1, QString(), dir.path());
    EXPECT_TRUE(chosen);
    ASSERT_TRUE(dialogFrame.isValid()) << "the dialog never came to rest on screen";
    ASSERT_TRUE(seen.frame.isValid()) << "no question, or it never came to rest on screen";
    const QPoint offCentre = seen.frame.center() - dialogFrame.center();
    EXPECT_LE(offCentre.manhattanLength(), 3) << "box " << show(seen.frame) << " over " << show(dialogFrame);
    ASSERT_TRUE(seen.label);
    EXPECT_TRUE(seen.label->whole()) << "title drawn from " << seen.label->inkLeft << " to " << seen.label->inkRight
                                     << " in a label " << seen.label->width << " wide, box " << show(seen.frame);
}

// The title bar shows the program's icon: the one given to the application.
bool isProgramIcon(const QImage& icon)
{
    if (icon.isNull())
        return false;
    const QImage expected = testIcon().pixmap(icon.size()).toImage();
    return icon.pixel(icon.width() / 2, icon.height() / 2) == expected.pixel(icon.width() / 2, icon.height() / 2)
        && icon.pixel(1, 1) == expected.pixel(1, 1);
}

TEST_F(DialogsUnderOpenbox, EveryWindowShowsItsOwnTitleAndTheProgramsIcon)
{
    ProgramWindow main(QRect(160, 100, 961, 605));
    main.show();
    // A window of its own beside the main one, as the joiner's is.
    QDialog joiner(nullptr, Qt::Window | Qt::FramelessWindowHint);
    joiner.setWindowTitle(QStringLiteral("合并Flv视频文件"));
    joiner.setGeometry(300, 200, 554, 372);
    joiner.show();
    const Seen joinerSeen = seeOnScreen(server, joiner);
    EXPECT_EQ(joinerSeen.title.toStdString(), "合并Flv视频文件");
    EXPECT_TRUE(isProgramIcon(joinerSeen.icon)) << "the joiner's window";

    QtMessageBoxes boxes;
    const struct {
        const char* title; // empty: the application's
        QWidget* owner;
        const char* shown;
    } cases[] = {
        {"", &main, "mipoview"},   {"询问", &main, "询问"},   {"derever - 警告", &main, "derever - 警告"},
        {"", &joiner, "mipoview"}, {"询问", &joiner, "询问"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " over " + c.owner->windowTitle().toStdString());
        Seen seen;
        QTimer::singleShot(0, [&] {
            if (QMessageBox* box = shownBox()) {
                seen = seeOnScreen(server, *box);
                box->buttons().value(0)->click();
            }
        });
        MsgRequest request;
        request.text = QStringLiteral("请选择要移除的文件！");
        request.title = QString::fromUtf8(c.title);
        request.owner = c.owner;
        boxes.ask(request);
        EXPECT_EQ(seen.title.toStdString(), c.shown);
        EXPECT_TRUE(isProgramIcon(seen.icon));
    }

    Seen dialog;
    whenDialogOpens([&](QFileDialog* d) {
        dialog = seeOnScreen(server, *d);
        d->reject();
    });
    QtFileDialogs().openFiles(&main, QStringLiteral("打开文件"), {}, QDir::homePath());
    EXPECT_EQ(dialog.title.toStdString(), "打开文件");
    EXPECT_TRUE(isProgramIcon(dialog.icon)) << "the file dialog";
}

TEST_F(DialogsUnderOpenbox, AFileDialogShowsEveryEntryWholeOverItsWindowAndOnTheScreen)
{
    QTemporaryDir folder;
    ASSERT_TRUE(fillWithEntries(folder.path()));
    ProgramWindow main(QRect(160, 100, 961, 605));
    main.show();
    ASSERT_TRUE(waitUntil([&] { return server.frame(main.winId()).isValid(); }, 15000));
    const QRect over = server.frame(main.winId());
    QtFileDialogs dialogs;
    const QStringList filters{QStringLiteral("所有支持文件 (*.swf *.flv)")};
    for (const auto& c : openAndSave(dialogs, &main, filters, folder.path())) {
        SCOPED_TRACE(c.dialog);
        QStringList cut{QStringLiteral("never shown")};
        Seen seen;
        whenDialogOpens([&](QFileDialog* d) {
            seen = seeOnScreen(server, *d);
            waitUntil([&] { return (cut = cutEntries(*d, 4)).isEmpty(); }, 5000);
            d->reject();
        });
        c.open();
        ASSERT_TRUE(seen.frame.isValid()) << "the dialog never came to rest on screen";
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(QRect(0, 0, UserDesktop::Width, UserDesktop::Height).contains(seen.frame)) << show(seen.frame);
        EXPECT_LE((seen.frame.center() - over.center()).manhattanLength(), 3)
            << "dialog " << show(seen.frame) << " over " << show(over);
    }
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    usePrivateRuntimeDir();
    usePrivateCacheDir();
    // Listing the tests (as the build does) needs no X server.
    if (testing::GTEST_FLAG(list_tests)) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }
    unsetenv("WAYLAND_DISPLAY");
    UserDesktop desktop(true);
    if (!desktop.ready(true)) {
        std::fprintf(stderr, "no private X server with openbox\n%s\n", desktop.describe().c_str());
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The file dialogs keep their columns and places in the user's Qt
    // settings: these tests start from none and leave the user's alone.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData(), 1);
    QApplication app(argc, argv);
    // As the program starts: its look, and Qt's own texts in Chinese.
    useProgramLook(testIcon());
    useChineseLocale(app);
    return RUN_ALL_TESTS();
}
