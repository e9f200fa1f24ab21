// The settings page wired into the main window.
#include "SettingsWindow.h"

#include "app/settings/AppSettings.h"
#include "app/settings/BossKeySettings.h"
#include "app/settings/MimeAppsList.h"
#include "app/settings/XdgAssociations.h"
#include "platform/gui/HotKeyQueue.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>
#include "support/FileCases.h"

#include <functional>
#include <map>
#include <sys/stat.h>

using mipo::app::BossKeySettings;
using mipo::platform::MsgIcon;
using mipo::platform::MsgResult;
using mipo::platform::ScriptedHotKey;

namespace {

// The id every expected registration below carries: the page registers its boss key under it, and
// the scripted hot key records it first in each registration.
constexpr int BossId = 0xBFFF;

// A file that cannot be opened reads as an empty string, so two reads of a missing file compare
// equal.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Builds the expected caption through the same titleWithKey call the page uses, so the tests check
// that the key reaches the title, not how the title is laid out.
QString keyTitle(const QString& title, const char* key)
{
    return BossKeySettings::titleWithKey(title, QString::fromUtf8(key));
}

// ---- boss key: start-up ----

TEST_F(SettingsWindowTest, FirstStartCreatesDefaultsShowsTheKeyAndRegistersIt)
{
    // With nothing stored, start-up writes both defaults, ticks the switch, puts Alt+A in the box
    // and the caption, and registers it.
    page().startUpBossKey();
    EXPECT_EQ(box("txtLBJ")->text(), QStringLiteral("Alt+A"));
    EXPECT_EQ(window->settings().bossKey(), QStringLiteral("Alt+A"));
    EXPECT_TRUE(check("chkShowLBJ")->isChecked());
    EXPECT_EQ(caption()->text(), keyTitle(window->qorTitle, "Alt+A"));
    EXPECT_EQ(stored("showLBJ"), QStringLiteral("true"));
    EXPECT_EQ(stored("kjjLBJ"), QStringLiteral("Alt+A"));
    // A registration is {id, modifiers, key code}: Alt+A gives modifier 1 and key code 65 ('A');
    // the tables below use Ctrl as 2 and Shift as 4.
    EXPECT_EQ(hotKeys.last()->registered(), (std::vector<ScriptedHotKey::Registration>{{BossId, 1, 65}}));
}

TEST_F(SettingsWindowTest, StoredValuesDecideBoxTitleAndKey)
{
    // Each row gives the stored show flag and key text, then what start-up must make of them.
    // "alt+f12" comes back as "Alt+F12" (1, 123). "TRUE" leaves the switch unticked, and the
    // stored flag is rewritten as "false".
    const struct {
        const char* show;
        const char* key;
        bool ticked;
        const char* box;
        std::vector<ScriptedHotKey::Registration> registered;
    } cases[] = {
        {"true", "alt+f12", true, "Alt+F12", {{BossId, 1, 123}}},
        {"TRUE", "Shift+Ctrl+F5", false, "Shift+Ctrl+F5", {{BossId, 6, 116}}},
        {"false", "Ctrl", false, "Ctrl", {}}, // modifiers alone are never grabbed
    };
    // Each round gives the caption back its plain title before start-up, so a keyed caption left
    // by the round before cannot pass the check. It also ends with releaseBossKey, so the third
    // round's registrations come out empty rather than holding the second round's key.
    for (const auto& c : cases) {
        store("showLBJ", QString::fromUtf8(c.show));
        store("kjjLBJ", QString::fromUtf8(c.key));
        caption()->setText(window->qorTitle);
        page().startUpBossKey();
        EXPECT_EQ(box("txtLBJ")->text(), QString::fromUtf8(c.box)) << c.key;
        EXPECT_EQ(check("chkShowLBJ")->isChecked(), c.ticked) << c.show;
        EXPECT_EQ(caption()->text(), c.ticked ? keyTitle(window->qorTitle, c.box) : window->qorTitle) << c.show;
        EXPECT_EQ(stored("showLBJ"), c.ticked ? QStringLiteral("true") : QStringLiteral("false")) << c.show;
        EXPECT_EQ(hotKeys.last()->registered(), c.registered) << c.key;
        page().releaseBossKey();
    }
}

// ---- boss key: capture, title switch, save ----

TEST_F(SettingsWindowTest, CaptureBoxShowsTheKeysPressedInIt)
{
    // Keys typed into the capture box replace its text with the combination, modifiers first, in
    // the order Shift, Ctrl, Alt.
    QTest::keyClick(box("txtLBJ"), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(box("txtLBJ")->text(), QStringLiteral("Alt+A"));
    QTest::keyClick(box("txtLBJ"), Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(box("txtLBJ")->text(), QStringLiteral("Shift+Ctrl+F5"));
    QTest::keyClick(box("txtLBJ"), Qt::Key_Left);
    EXPECT_EQ(box("txtLBJ")->text(), QString()) << "an arrow key empties the box";
    // A plain letter with no modifier is shown as it is; the warning test below saves such a key.
    QTest::keyClick(box("txtLBJ"), Qt::Key_Q);
    EXPECT_EQ(box("txtLBJ")->text(), QStringLiteral("Q"));
}

TEST_F(SettingsWindowTest, ShowInTitleSwitchFollowsTheTitleAndStoresTheChoice)
{
    // Start-up runs first so the switch is ticked and the caption already holds Alt+A before the
    // clicks.
    page().startUpBossKey();
    // One click flips three things together: the tick, the caption and the stored flag.
    check("chkShowLBJ")->click();
    EXPECT_FALSE(check("chkShowLBJ")->isChecked());
    EXPECT_EQ(caption()->text(), window->qorTitle);
    EXPECT_EQ(stored("showLBJ"), QStringLiteral("false"));

    check("chkShowLBJ")->click();
    EXPECT_TRUE(check("chkShowLBJ")->isChecked());
    EXPECT_EQ(caption()->text(), keyTitle(window->qorTitle, "Alt+A"));
    EXPECT_EQ(stored("showLBJ"), QStringLiteral("true"));
}

TEST_F(SettingsWindowTest, SaveStoresRegistersRetitlesConfirmsAndReturns)
{
    page().startUpBossKey();
    // The window is hidden first, so the visibility check at the end shows that the save brings it
    // back.
    window->hide();
    box("txtLBJ")->setText(QStringLiteral("Shift+Ctrl+F5"));
    button("cmdLBJ")->click(); // a save that ran a loop of its own would never come back here

    // The one click stores the text, updates the shared settings, registers the key, retitles, and
    // shows exactly one confirmation box.
    EXPECT_EQ(stored("kjjLBJ"), QStringLiteral("Shift+Ctrl+F5"));
    EXPECT_EQ(window->settings().bossKey(), QStringLiteral("Shift+Ctrl+F5"));
    // 6 is Ctrl (2) plus Shift (4); 116 is the key code for F5, as in the start-up table.
    EXPECT_EQ(hotKeys.last()->registered(), (std::vector<ScriptedHotKey::Registration>{{BossId, 6, 116}}));
    EXPECT_EQ(caption()->text(), keyTitle(window->qorTitle, "Shift+Ctrl+F5"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("老板键设置成功！")});
    EXPECT_TRUE(window->isVisible());

    // With the key not in the title, the title stays plain.
    check("chkShowLBJ")->click();
    // Unticking only drops the key from the caption. The save still registers it: Ctrl+Alt+Shift+9
    // gives 1+2+4 = 7 and key code 57 ('9').
    box("txtLBJ")->setText(QStringLiteral("Ctrl+Alt+Shift+9"));
    // The slot is called directly, which must do the same as the button click.
    page().cmdLBJ_Click();
    EXPECT_EQ(caption()->text(), window->qorTitle);
    EXPECT_EQ(hotKeys.last()->registered(), (std::vector<ScriptedHotKey::Registration>{{BossId, 7, 57}}));
}

// A key typed in text is allowed, but it then hides the window whenever it
// is typed in any program: the save says so, once, and start-up says nothing.
TEST_F(SettingsWindowTest, AKeyTypedInTextIsSavedWithAWarning)
{
    // The success text. For a warned key, the warning is added to it after a newline, in the same
    // box.
    const QString saved = QStringLiteral("老板键设置成功！");
    const struct {
        const char* key;
        int modifiers;
        int keyCode;
        bool warned;
    } cases[] = {
        {"Q", 0, 'Q', true},       {"Shift+7", 4, '7', true}, {"F5", 0, 116, false},
        {"Ctrl+Q", 2, 'Q', false}, {"Alt+1", 1, '1', false},  {"Shift+Ctrl+Z", 6, 'Z', false},
    };
    // Start-up runs once, and each case then saves over the key the case before it left.
    page().startUpBossKey();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Cleared so that shown() holds only this save's boxes.
        boxes->clear();
        box("txtLBJ")->setText(QString::fromUtf8(c.key));
        page().cmdLBJ_Click();
        // Only "Q" and "Shift+7" are warned about: a typed character with no modifier, or with
        // Shift alone. F5 and any combination with Ctrl or Alt save without a warning.
        EXPECT_EQ(hotKeys.last()->registered(), (std::vector<ScriptedHotKey::Registration>{{BossId, c.modifiers, c.keyCode}}));
        // Exactly one box per save: the warning does not come as a second box.
        ASSERT_EQ(boxes->shown().size(), 1u);
        const QString text = boxes->shown()[0].text;
        if (c.warned) {
            EXPECT_EQ(text,
                      saved
                          + QStringLiteral("\n注意：在任何程序中按下“%1”键都会隐藏本窗口，打字时也一样。")
                                .arg(QString::fromUtf8(c.key)));
            // A warned save shows the exclamation icon instead of the plain confirmation.
            EXPECT_EQ(boxes->shown()[0].icon, mipo::platform::MsgIcon::Exclamation);
        } else {
            EXPECT_EQ(text, saved);
        }
    }

    // Storing "Q" directly and starting up registers it with modifier 0 and key code 'Q', and no
    // box appears: only a save warns.
    store("kjjLBJ", QStringLiteral("Q"));
    boxes->clear();
    page().startUpBossKey();
    EXPECT_EQ(hotKeys.last()->registered(), (std::vector<ScriptedHotKey::Registration>{{BossId, 0, 'Q'}}));
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(SettingsWindowTest, RefusedSavesSaySoAndKeepTheOldKey)
{
    // The default key start-up registers; every refused save below must leave it registered and
    // shown.
    const std::vector<ScriptedHotKey::Registration> old{{BossId, 1, 65}};
    // After each refused save there is one box, which does not claim success and is parented to
    // the main window. The setting, caption and registration still say Alt+A. The boxes are
    // cleared for the next check.
    const auto expectOldKept = [&](const char* what) {
        EXPECT_EQ(window->settings().bossKey(), QStringLiteral("Alt+A")) << what;
        EXPECT_EQ(caption()->text(), keyTitle(window->qorTitle, "Alt+A")) << what;
        EXPECT_EQ(hotKeys.last()->registered(), old) << what;
        ASSERT_EQ(boxes->texts().size(), 1) << what;
        EXPECT_FALSE(boxes->texts().at(0).contains(QStringLiteral("成功"))) << what;
        EXPECT_EQ(boxes->shown().at(0).window, window.get()) << what;
        boxes->clear();
    };
    page().startUpBossKey();

    // Text that names no key, whether modifiers only or empty, is refused before anything is
    // stored.
    for (const char* modifiersOnly : {"Ctrl", "", "Shift+Alt"}) {
        box("txtLBJ")->setText(QString::fromUtf8(modifiersOnly));
        page().cmdLBJ_Click();
        EXPECT_EQ(stored("kjjLBJ"), QStringLiteral("Alt+A"));
        expectOldKept(modifiersOnly);
    }

    // refuseWith makes the scripted hot key refuse registrations with the given reason, and the
    // failure box must carry that reason.
    hotKeys.last()->refuseWith(QStringLiteral("该组合键已被其他程序占用。"));
    box("txtLBJ")->setText(QStringLiteral("Ctrl+F7"));
    page().cmdLBJ_Click();
    EXPECT_EQ(stored("kjjLBJ"), QStringLiteral("Alt+A"));
    EXPECT_TRUE(boxes->texts().value(0).contains(QStringLiteral("该组合键已被其他程序占用。")));
    expectOldKept("registration refused");
    // An empty reason turns refusal off, so the next failure comes from the store alone.
    hotKeys.last()->refuseWith({});

    // With the store damaged, writing the settings fails even though registration succeeds, and
    // the old key must still be kept.
    damageStore();
    box("txtLBJ")->setText(QStringLiteral("Ctrl+F7"));
    page().cmdLBJ_Click();
    expectOldKept("store refused");
}

// A failed save says what works afterwards: the old key when this window
// held one, otherwise that no key is registered (another program may hold
// the stored one, or it was never a key).
TEST_F(SettingsWindowTest, AFailedSaveClaimsTheOldKeyOnlyWhenItIsHeld)
{
    // The two endings a failed save can have: one says the old key still works, the other says no
    // key is registered.
    const QString kept = QStringLiteral("原来的老板键仍然有效！");
    const QString none = QStringLiteral("目前没有注册老板键！");
    const struct {
        const char* what;
        const char* storedKey;
        bool heldElsewhere; // another program holds every key from the start
        bool storeFails;
        QString tail;
    } cases[] = {
        {"held, registration refused", "Alt+A", false, false, kept},
        {"never held, registration refused", "Alt+A", true, false, none},
        {"held, store refused", "Alt+A", false, true, kept},
        {"never a key, store refused", "Ctrl", false, true, none},
    };
    // Each case deletes the settings file first, so start-up sees only this case's stored flag and
    // key.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(registry().fileName());
        store("showLBJ", QStringLiteral("true"));
        store("kjjLBJ", QString::fromUtf8(c.storedKey));
        // For "never held", refusal is on before start-up, so start-up registers nothing;
        // otherwise start-up holds the stored key.
        hotKeys.last()->refuseWith(c.heldElsewhere ? QStringLiteral("该组合键已被其他程序占用，无法注册全局热键。") : QString());
        page().startUpBossKey();
        // The save then fails either by refused registration or by a damaged store. "Ctrl" is
        // never a key, so start-up holds nothing and that case ends with the "no key" text.
        if (!c.storeFails)
            hotKeys.last()->refuseWith(QStringLiteral("该组合键已被其他程序占用，无法注册全局热键。"));
        else
            damageStore();
        boxes->clear();
        box("txtLBJ")->setText(QStringLiteral("Ctrl+F7"));
        page().cmdLBJ_Click();
        ASSERT_EQ(boxes->texts().size(), 1);
        // Every failure box starts with the same failure prefix. Its ending depends only on
        // whether the window held a key when the save began.
        EXPECT_TRUE(boxes->texts()[0].startsWith(QStringLiteral("老板键设置失败："))) << boxes->texts()[0].toStdString();
        EXPECT_TRUE(boxes->texts()[0].endsWith(c.tail)) << boxes->texts()[0].toStdString();
    }
}

// The settings file swapped for something else while the program runs: the
// boss key's box says which file, what stands there now, and what still
// works; the thing in the file's place stays as it is.
TEST_F(SettingsWindowTest, ASettingsFileSwappedMidRunIsNamedInTheBossKeysBox)
{
    // The path is kept both as text, for messages, and as encoded bytes, for the POSIX calls that
    // plant each replacement.
    const QString file = registry().fileName();
    const QByteArray name = QFile::encodeName(file);
    const struct {
        const char* what;
        std::function<bool()> swap;
        const char* cause;
    } cases[] = {
        {"a FIFO", [&] { return ::mkfifo(name.constData(), 0644) == 0; }, "这不是普通文件"},
        {"a folder", [&] { return ::mkdir(name.constData(), 0755) == 0; }, "这是一个文件夹"},
        {"a link to nothing", [&] { return ::symlink("nowhere", name.constData()) == 0; }, "这是一个链接，它指向的文件不存在"},
        {"garbage",
         [&] {
             QFile f(file);
             return f.open(QIODevice::WriteOnly) && f.write("\x01\x02 not settings\n") > 0;
         },
         "文件已损坏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::rmdir(name.constData());
        // This and the rmdir before it clear whatever the previous case planted, since a folder
        // needs rmdir and the other cases need remove.
        QFile::remove(file);
        store("showLBJ", QStringLiteral("true"));
        store("kjjLBJ", QStringLiteral("Alt+A"));
        // Start-up runs against a good settings file, so Alt+A is held before the file is swapped.
        page().startUpBossKey();
        QFile::remove(file);
        ASSERT_TRUE(c.swap());
        // A snapshot of the folder's entries, so the check after the save can show that the thing
        // planted at the path is left as it was.
        const std::map<std::string, std::string> before = folderState(QFileInfo(file).path());
        boxes->clear();
        box("txtLBJ")->setText(QStringLiteral("Ctrl+F7"));
        {
            // Both objects live only for the duration of the save: the block ends before any check
            // runs.
            const FifoReaderLater reader(file);
            const FifoWriterLater writer(file);
            page().cmdLBJ_Click();
        }
        // The box names the file, shows the cause that matches what now stands there, says the old
        // key still works, and carries the warning title and icon.
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].text,
                  QStringLiteral("老板键设置失败：无法写入设置文件 %1（%2），原来的老板键仍然有效！")
                      .arg(file, QString::fromUtf8(c.cause)));
        // names() lists the file path as the named part of the message.
        EXPECT_EQ(boxes->shown()[0].names(), QStringList{file});
        EXPECT_EQ(boxes->shown()[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(boxes->shown()[0].title, QStringLiteral("警告"));
        // An empty change list means the save added, removed or altered nothing in the folder.
        EXPECT_EQ(folderChanges(before, folderState(QFileInfo(file).path())), "");
    }
    ::rmdir(name.constData());
    // The last case leaves a garbage file at the path; removing it keeps it out of later tests in
    // the fixture.
    QFile::remove(file);
}

TEST_F(SettingsWindowTest, TitleShowsTheKeyOnlyWhileTheSystemHoldsIt)
{
    // Start-up without a usable X display: the choice is kept, the title stays plain.
    hotKeys.last()->refuseWith(QStringLiteral("找不到X11显示，无法注册全局热键。"));
    // With registration refused at start-up, the stored choice to show the key is kept, but the
    // caption stays plain because no key is held.
    page().startUpBossKey();
    EXPECT_TRUE(check("chkShowLBJ")->isChecked());
    EXPECT_EQ(stored("showLBJ"), QStringLiteral("true"));
    EXPECT_EQ(caption()->text(), window->qorTitle);
    // Two clicks leave the switch ticked, yet the caption must still not gain the key.
    check("chkShowLBJ")->click();
    check("chkShowLBJ")->click();
    EXPECT_TRUE(check("chkShowLBJ")->isChecked());
    EXPECT_EQ(caption()->text(), window->qorTitle) << "the switch must not bring back a key that does nothing";

    // A save that gets the key held puts it in the title.
    hotKeys.last()->refuseWith({});
    box("txtLBJ")->setText(QStringLiteral("Ctrl+F7"));
    // Once refusal is off, a save registers the key, and only then does the caption show it.
    page().cmdLBJ_Click();
    EXPECT_EQ(caption()->text(), keyTitle(window->qorTitle, "Ctrl+F7"));
}

TEST_F(SettingsWindowTest, HotKeyPressesToggleTheWindowThroughTheWaitLoop)
{
    page().startUpBossKey();
    window->show();
    ScriptedHotKey* hotKey = hotKeys.last();
    // Each step waits until the loop has taken the previous press, however
    // late a loaded machine runs the timer: a look taken before that would
    // see the window as it was.
    std::vector<bool> seen;
    // step counts the presses made. seen records the window's visibility after each press has been
    // taken by the loop.
    int step = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer driver;
    driver.setInterval(5);
    // The timer fires from inside BossKeyLoop's own event processing, with the window as the
    // context object, so each tick both checks the last press and drives the next one.
    QObject::connect(&driver, &QTimer::timeout, window.get(), [&] {
        // The 10-second cap sets AppClosing so the loop ends and the test fails instead of
        // hanging.
        if (clock.elapsed() > 10000) {
            ADD_FAILURE() << "the wait loop never took the press";
            window->AppClosing = true;
            return;
        }
        // The loop may tick the driver again before it sees AppClosing.
        if (window->AppClosing || mipo::platform::HotKeyQueue::pending(window.get()) > 0)
            return;
        // Trace: at step 0 a press is made. At step 1 the window is recorded as hidden (false) and
        // a second press is made. At step 2 it is recorded as shown (true) and AppClosing ends the
        // loop. The result is {false, true}.
        if (step > 0)
            seen.push_back(window->isVisible());
        if (step++ < 2)
            hotKey->press(BossId);
        else
            window->AppClosing = true;
    });
    driver.start();
    // BossKeyLoop runs until AppClosing is set; the driver above is the only thing that sets it
    // here.
    window->BossKeyLoop();
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// ---- folder settings ----

TEST_F(SettingsWindowTest, FolderButtonsResetChooseAndStore)
{
    // Each reset button puts back its box's design text, which begins with the program-folder
    // placeholder.
    box("txtXZML")->setText(QStringLiteral("/elsewhere"));
    button("cmdresetXZML")->click();
    EXPECT_EQ(box("txtXZML")->text(), QStringLiteral("{程序所在目录}\\download"));
    button("cmdresetGCML")->click();
    EXPECT_EQ(box("txtGCML")->text(), QStringLiteral("{程序所在目录}\\pmi"));
    button("cmdresetMIP")->click();
    EXPECT_EQ(box("txtMip")->text(), QStringLiteral("{程序所在目录}\\mip"));
    EXPECT_EQ(stored("XZML"), QString()) << "a reset alone stores nothing";

    // The scripted dialogs answer the next folder request with this path. answerCancel below makes
    // the following request return nothing.
    dialogs->answerFolder(QStringLiteral("/srv/games"));
    button("cmdSelectZD01")->click();
    EXPECT_EQ(box("txtZD01")->text(), QStringLiteral("/srv/games"));
    dialogs->answerCancel(mipo::platform::ScriptedFileDialogs::Request::Folder);
    button("cmdSelectXZFZ")->click();
    EXPECT_EQ(box("txtXZML")->text(), QStringLiteral("{程序所在目录}\\download")) << "cancel changes nothing";
    // Both requests are recorded, with their titles and starting folders, even the cancelled one.
    ASSERT_EQ(dialogs->requests().size(), 2u);
    EXPECT_EQ(dialogs->requests()[0].title, QStringLiteral("选择固定目录（一）"));
    EXPECT_EQ(dialogs->requests()[1].title, QStringLiteral("选择默认下载保存目录"));
    // The browser opens at the folder the box names; an empty box or a
    // folder not made yet ("{程序所在目录}\download") opens it at home.
    EXPECT_EQ(dialogs->requests()[0].folder, QDir::homePath());
    EXPECT_EQ(dialogs->requests()[1].folder, QDir::homePath());
    // A real folder with a space in its name, made so that the browser can start in it.
    const QString projects = dir.filePath(QStringLiteral("my projects"));
    ASSERT_TRUE(QDir().mkpath(projects));
    box("txtGCML")->setText(projects);
    // A box holding only the placeholder resolves to the executable's folder, which is set to dir
    // here, so the fourth request starts at dir.path().
    box("txtMip")->setText(QStringLiteral("{程序所在目录}"));
    mipo::platform::AppPaths::setExecutableFile(dir.filePath(QStringLiteral("mipoview")));
    button("cmdSelectGCML")->click();
    button("cmdSelectMip")->click();
    ASSERT_EQ(dialogs->requests().size(), 4u);
    EXPECT_EQ(dialogs->requests()[2].folder, projects);
    EXPECT_EQ(dialogs->requests()[3].folder, dir.path());

    // The padded text is stored trimmed, while the box keeps it as typed.
    box("txtZD01")->setText(QStringLiteral("  /srv/games  "));
    // Answering No to the question stores nothing, so the value is still not found.
    boxes->answer(MsgResult::No);
    button("cmdSetZD01")->click();
    EXPECT_EQ(registry().RegRead(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\ZDONE")).status, mipo::platform::RegStatus::NotFound);
    boxes->answer(MsgResult::Yes);
    button("cmdSetZD01")->click();
    EXPECT_EQ(stored("ZDONE"), QStringLiteral("/srv/games"));
    EXPECT_EQ(box("txtZD01")->text(), QStringLiteral("  /srv/games  ")) << "the box keeps its text";
    // Three boxes: the question answered No, the question answered Yes, then the success text.
    ASSERT_EQ(boxes->shown().size(), 3u);
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("是否重设“自定义目录”？（是/否）"));
    EXPECT_EQ(boxes->shown()[0].title, QStringLiteral("询问"));
    EXPECT_EQ(boxes->shown()[0].defaultButton, mipo::platform::MsgDefault::Button2) << "Enter must not store";
    EXPECT_EQ(boxes->shown()[2].text, QStringLiteral("目录设置成功！"));
}

TEST_F(SettingsWindowTest, FolderBoxesAndTheSharedSettingsSayTheSame)
{
    // Other pages read the folders from the settings object, the user edits them in the boxes.
    using mipo::app::FolderSettings;
    // The page and the shared settings must agree on every folder, and the spy counts each change
    // the settings report.
    mipo::app::AppSettings& settings = window->settings();
    QSignalSpy changed(&settings, &mipo::app::AppSettings::folderChanged);

    box("txtZD01")->setFocus();
    QTest::keyClicks(box("txtZD01"), QStringLiteral("/srv"));
    EXPECT_EQ(settings.folderText(FolderSettings::ZDONE), QStringLiteral("/srv")) << "typed text is the folder in use";
    // Typing "/srv" one key at a time reports four changes, one per character.
    EXPECT_EQ(changed.count(), 4);
    button("cmdresetXZML")->click(); // already the design text: nothing changes
    box("txtXZML")->setText(QStringLiteral("{程序所在目录}\\dl"));
    // folderPath expands the placeholder to the program's folder and turns the backslash into a
    // slash: "{程序所在目录}\\dl" becomes "/opt/games/dl".
    EXPECT_EQ(settings.folderPath(FolderSettings::XZML), QStringLiteral("/opt/games/dl"));
    button("cmdresetXZML")->click();
    EXPECT_EQ(settings.folderText(FolderSettings::XZML), QStringLiteral("{程序所在目录}\\download"));
    // Six changes: four from typing, one from setText, and one from the reset back to the design
    // text.
    EXPECT_EQ(changed.count(), 6);

    // Start-up's values reach the boxes, each change told once.
    changed.clear();
    // A value stored behind the page's back reaches the box when loadFolders reads the store, and
    // it is reported exactly once, for GCML.
    store("GCML", QStringLiteral("/data/pmi"));
    settings.loadFolders(registry());
    EXPECT_EQ(box("txtGCML")->text(), QStringLiteral("/data/pmi"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<FolderSettings::Folder>(), FolderSettings::GCML);
    EXPECT_EQ(stored("GCML"), QStringLiteral("/data/pmi")) << "loading stores nothing back";
}

TEST_F(SettingsWindowTest, AFolderThatCannotBeMadeOrWrittenIsNotStoredAndStaysInItsBoxMarked)
{
    using mipo::app::FolderSettings;
    using mipo::platform::NamedText;
    // A nested folder that does not exist yet; the last case must create it and store it.
    const QString made = dir.filePath(QStringLiteral("new/dl"));
    // What stands where the folder should be is said, with the field and the cause.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // A FIFO and a 10000-character name stand where a folder cannot be made, each with its own
    // expected cause.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString tooLong = dir.filePath(QString(10000, u'a'));
    // Builds the expected message, with the path as the named part between the field's text and
    // the cause.
    const auto notMade = [](const char* field, const QString& path, const char* cause) {
        return NamedText(QStringLiteral("无法创建“%1”：").arg(QString::fromUtf8(field)))
            .name(path)
            .say(QStringLiteral("（%1），原来的目录保持不变！").arg(QString::fromUtf8(cause)));
    };
    const struct {
        const char* button;
        const char* box;
        FolderSettings::Folder folder;
        QString text;
        NamedText message; // the folder named where it stands; empty: stored
        QString inUse;     // the folder in use then
    } cases[] = {
        {"cmdSetXZML", "txtXZML", FolderSettings::XZML, QStringLiteral("/proc/nope/dl"),
         notMade("下载保存目录", QStringLiteral("/proc/nope/dl"), "文件或文件夹不存在"), QStringLiteral("/kept/dl")},
        {"cmdSetXZML", "txtXZML", FolderSettings::XZML, fifo, notMade("下载保存目录", fifo, "这不是普通文件"),
         QStringLiteral("/kept/dl")},
        {"cmdSetGCML", "txtGCML", FolderSettings::GCML, tooLong, notMade("工程保存目录", tooLong, "文件名太长"),
         QStringLiteral("{程序所在目录}\\pmi")},
        // There, not even root can make a file.
        {"cmdSetXZML", "txtXZML", FolderSettings::XZML, QStringLiteral("/proc/self"),
         NamedText::fill(QStringLiteral("目录“%1”不能写入文件，原来的目录保持不变！"), {QStringLiteral("/proc/self")}),
         QStringLiteral("/kept/dl")},
        // Relative to wherever the program runs: never made there, and said so.
        {"cmdSetGCML", "txtGCML", FolderSettings::GCML, QStringLiteral("D:\\dl"),
         NamedText::fill(
             QStringLiteral("“工程保存目录”须是以“/”或“{程序所在目录}”开头的完整路径，“%1”不是，原来的目录保持不变！"),
             {QStringLiteral("D:\\dl")}),
         QStringLiteral("{程序所在目录}\\pmi")},
        {"cmdSetMip", "txtMip", FolderSettings::MIP, QStringLiteral(" games/mip "),
         NamedText::fill(QStringLiteral("“MIP生成目录”须是以“/”或“{程序所在目录}”开头的完整路径，“%1”不是，原来的目录保持不变！"),
                         {QStringLiteral("games/mip")}),
         QStringLiteral("{程序所在目录}\\mip")},
        // A folder typed as the field's own name: the name is the folder, not the field.
        {"cmdSetMip", "txtMip", FolderSettings::MIP, QStringLiteral("MIP生成目录"),
         NamedText::fill(QStringLiteral("“MIP生成目录”须是以“/”或“{程序所在目录}”开头的完整路径，“%1”不是，原来的目录保持不变！"),
                         {QStringLiteral("MIP生成目录")}),
         QStringLiteral("{程序所在目录}\\mip")},
        {"cmdSetMip", "txtMip", FolderSettings::MIP, made, {}, made},
    };
    // XZML has a stored value, so its failures keep "/kept/dl" in use; GCML and MIP fall back to
    // their design texts.
    store("XZML", QStringLiteral("/kept/dl"));
    // The text colour of a box no case touches, used to tell whether a box is marked.
    const QColor plain = box("txtZD01")->palette().color(QPalette::Text);
    // The colour the box shows behind its text: the one most of it shows,
    // however much of it a long folder's text covers.
    const auto ground = [this](const char* name) {
        // The box is captured as an image and its pixels are counted by colour.
        const QImage shot = box(name)->grab().toImage();
        QHash<QRgb, int> counts;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                ++counts[shot.pixel(x, y)];
        // The start value 0 counts only if that colour is present, so any colour with more pixels
        // takes its place.
        QRgb most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(most))
                most = it.key();
        return QColor(most);
    };
    const QColor plainGround = ground("txtZD01");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The stored value before the click; a refused case must leave it unchanged.
        const QString storedBefore = stored(FolderSettings::info(c.folder).valueName.toLatin1().constData());
        box(c.box)->setText(c.text);
        boxes->clear();
        button(c.button)->click(); // the scripted box answers Yes
        // Two boxes: the question, then either the success text or the refusal.
        ASSERT_EQ(boxes->texts().size(), 2);
        // An empty expected message marks a case whose folder must be stored.
        const bool storedNow = c.message.text().isEmpty();
        EXPECT_EQ(boxes->texts()[1].toStdString(),
                  (storedNow ? QStringLiteral("目录设置成功！") : c.message.text()).toStdString());
        EXPECT_EQ(boxes->shown()[1].named.names(), c.message.names());
        EXPECT_EQ(stored(FolderSettings::info(c.folder).valueName.toLatin1().constData()).toStdString(),
                  (storedNow ? c.text : storedBefore).toStdString());
        // What the user typed stays to be mended, marked as not stored while
        // the folder stored before stays in use.
        EXPECT_EQ(box(c.box)->text().toStdString(), c.text.toStdString());
        // The settings keep using the folder stored before, even though the box still shows the
        // refused text.
        EXPECT_EQ(window->settings().folderText(c.folder).toStdString(), c.inUse.toStdString());
        if (storedNow) {
            EXPECT_EQ(box(c.box)->palette().color(QPalette::Text), plain);
            EXPECT_EQ(ground(c.box), plainGround);
            EXPECT_EQ(box(c.box)->toolTip(), QString());
        } else {
            EXPECT_NE(box(c.box)->palette().color(QPalette::Text), plain);
            EXPECT_NE(ground(c.box), plainGround);
            EXPECT_EQ(box(c.box)->toolTip().toStdString(),
                      QStringLiteral("这个目录没有保存，程序仍使用原来的目录“%1”。").arg(c.inUse).toStdString());
        }
    }
    // Only the nested folder was created. The relative entries created nothing under the working
    // folder.
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("D:"))) << "nothing made where the program runs";
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("games"))) << "nothing made where the program runs";

    // Typing on: the mark goes, and what is typed is the folder in use again.
    box("txtXZML")->setFocus();
    // The box still holds "/proc/self" from the last XZML case; one Backspace gives "/proc/sel",
    // which is in use again and no longer marked.
    QTest::keyClick(box("txtXZML"), Qt::Key_Backspace);
    EXPECT_EQ(box("txtXZML")->text(), QStringLiteral("/proc/sel"));
    EXPECT_EQ(window->settings().folderText(FolderSettings::XZML), QStringLiteral("/proc/sel"));
    EXPECT_EQ(box("txtXZML")->palette().color(QPalette::Text), plain);
    EXPECT_EQ(ground("txtXZML"), plainGround);
    EXPECT_EQ(box("txtXZML")->toolTip(), QString());

    // A store that cannot be written keeps the text the same way.
    box("txtZD01")->setText(QStringLiteral("/srv/games"));
    // A damaged store keeps the typed text marked in its box. The folder in use goes back to what
    // was stored for ZDONE, which is nothing here, even though setText had put the typed text in
    // use.
    damageStore();
    boxes->clear();
    button("cmdSetZD01")->click();
    EXPECT_EQ(boxes->texts().value(1),
              QStringLiteral("目录设置失败：无法写入设置文件 %1（文件已损坏），原来的目录保持不变！").arg(registry().fileName()));
    // The failure names the settings file as the named part of the message.
    EXPECT_EQ(boxes->shown().at(1).names(), QStringList{registry().fileName()});
    EXPECT_EQ(box("txtZD01")->text(), QStringLiteral("/srv/games"));
    EXPECT_NE(box("txtZD01")->palette().color(QPalette::Text), plain);
    EXPECT_EQ(window->settings().folderText(FolderSettings::ZDONE), QString());
}

TEST_F(SettingsWindowTest, EveryFolderQuestionNamesTheFieldAsThePageLabelsIt)
{
    // Each Set button is paired with its box, so the question can be matched to the label the page
    // shows.
    const struct {
        const char* button;
        const char* box;
    } rows[] = {{"cmdSetGCML", "txtGCML"}, {"cmdSetMip", "txtMip"}, {"cmdSetXZML", "txtXZML"}, {"cmdSetZD01", "txtZD01"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.box);
        // The label standing left of the box, on its line.
        QLineEdit* edit = box(r.box);
        QString label;
        // The label is a direct child of the box's parent that lies entirely left of the box, with
        // its vertical centre inside the box's row.
        for (const QLabel* l : edit->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (l->geometry().right() < edit->x() && edit->geometry().contains(edit->x(), l->geometry().center().y()))
                label = l->text().trimmed();
        }
        // Labels end with a full-width colon; the question quotes the label without it.
        ASSERT_TRUE(label.endsWith(QStringLiteral("："))) << label.toStdString();
        label.chop(1);
        boxes->clear();
        // Answering No means the question is the only box shown.
        boxes->answer(MsgResult::No);
        button(r.button)->click();
        EXPECT_EQ(boxes->texts().join(u'\n').toStdString(), QStringLiteral("是否重设“%1”？（是/否）").arg(label).toStdString());
    }
}

TEST_F(SettingsWindowTest, FolderStoreFailureIsNotReportedAsSuccess)
{
    // The folder exists, so only the damaged store can make the save fail; the second box must not
    // claim success.
    box("txtGCML")->setText(dir.path());
    damageStore();
    button("cmdSetGCML")->click(); // the scripted box answers Yes
    ASSERT_EQ(boxes->texts().size(), 2);
    EXPECT_EQ(boxes->texts()[0], QStringLiteral("是否重设“工程保存目录”？（是/否）"));
    EXPECT_NE(boxes->texts()[1], QStringLiteral("目录设置成功！"));
}

// ---- file associations ----

TEST_F(SettingsWindowTest, AssociationsAreWrittenReadBackAndNeverTakenAway)
{
    // ShowPage reads the current associations back into the three ticks.
    window->ShowPage(QStringLiteral("系统设置"));
    EXPECT_FALSE(check("chkMip")->isChecked() || check("chkFlv")->isChecked() || check("chkSwf")->isChecked());

    check("chkMip")->setChecked(true);
    check("chkSwf")->setChecked(true);
    // Answering No writes nothing, so the ".mip" key is not found.
    boxes->answer(MsgResult::No);
    button("cmdGL")->click();
    EXPECT_EQ(registry().RegRead(QStringLiteral("HKCR\\.mip\\")).status, mipo::platform::RegStatus::NotFound);

    // The scripted No covers one question only: this click is answered Yes, and the write succeeds
    // without any further box.
    button("cmdGL")->click();
    EXPECT_EQ(boxes->texts(),
              (QStringList{QStringLiteral("是否要设置文件关联？（是/否）"), QStringLiteral("是否要设置文件关联？（是/否）")}))
        << "no message after a good association";
    EXPECT_EQ(boxes->shown()[0].defaultButton, mipo::platform::MsgDefault::Button2) << "Enter must not associate";
    // The ticks are cleared by hand, so the ticks seen after ShowPage can only come from what was
    // written.
    check("chkMip")->setChecked(false);
    check("chkSwf")->setChecked(false);
    window->ShowPage(QStringLiteral("系统设置"));
    EXPECT_TRUE(check("chkMip")->isChecked());
    EXPECT_FALSE(check("chkFlv")->isChecked());
    EXPECT_TRUE(check("chkSwf")->isChecked());

    // The XDG files live under dir, so the fixture has pointed the user's XDG folders there.
    const mipo::app::XdgAssociations xdg = mipo::app::XdgAssociations::forCurrentUser();
    EXPECT_TRUE(xdg.desktopFile().startsWith(dir.path())) << "written under the user's XDG folders";
    EXPECT_TRUE(xdg.isAssociated(QStringLiteral(".mip")));
    EXPECT_TRUE(xdg.isAssociated(QStringLiteral(".swf")));
    EXPECT_FALSE(xdg.isAssociated(QStringLiteral(".flv")));

    // An unticked type keeps its association, ours included; with no box
    // ticked the question still comes and nothing changes.
    const QString mimeApps = readText(xdg.mimeAppsFile());
    const QString entry = readText(xdg.desktopFile());
    // The first round unticks Mip alone, the second both Mip and Swf; the associations stay either
    // way.
    const std::vector<std::vector<const char*>> unticked = {{"chkMip"}, {"chkMip", "chkSwf"}};
    for (const auto& boxesOff : unticked) {
        for (const char* off : boxesOff)
            check(off)->setChecked(false);
        const char* untick = boxesOff.back();
        button("cmdGL")->click();
        window->ShowPage(QStringLiteral("系统设置"));
        EXPECT_TRUE(check("chkMip")->isChecked()) << untick;
        EXPECT_TRUE(check("chkSwf")->isChecked()) << untick;
        EXPECT_TRUE(xdg.isAssociated(QStringLiteral(".mip"))) << untick;
        EXPECT_TRUE(xdg.isAssociated(QStringLiteral(".swf"))) << untick;
        // The program's own store still maps ".mip" to the same value after each round.
        EXPECT_EQ(registry().RegRead(QStringLiteral("HKCR\\.mip\\")).value, QStringLiteral("doveRov")) << untick;
    }
    // Four boxes: the two questions from before plus one per round.
    EXPECT_EQ(boxes->texts().size(), 4);
    EXPECT_EQ(readText(xdg.mimeAppsFile()), mimeApps);
    EXPECT_EQ(readText(xdg.desktopFile()), entry);

    // Another program takes SWF on the desktop: the box follows the desktop,
    // whatever the program's own store still says.
    {
        // A second desktop entry, made the default for both Flash MIME types by rewriting
        // mimeapps.list through MimeAppsList.
        QDir().mkpath(dir.filePath(QStringLiteral("data/applications")));
        QFile other(dir.filePath(QStringLiteral("data/applications/other.desktop")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\n");
    }
    mipo::app::MimeAppsList list(readText(xdg.mimeAppsFile()));
    for (const char* mimeType : {"application/vnd.adobe.flash.movie", "application/x-shockwave-flash"})
        list.makeDefault(QString::fromLatin1(mimeType), QStringLiteral("other.desktop"));
    {
        QFile file(xdg.mimeAppsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(list.text().toUtf8());
    }
    // The SWF tick follows the desktop default, not the program's store, which still holds its
    // icon entry.
    window->ShowPage(QStringLiteral("系统设置"));
    EXPECT_FALSE(check("chkSwf")->isChecked());
    EXPECT_TRUE(check("chkMip")->isChecked());
    EXPECT_EQ(registry().RegRead(QStringLiteral("HKCR\\vazoZar\\DefaultIcon\\")).value, QStringLiteral("/opt/games/mipoview,3"));
}

TEST_F(SettingsWindowTest, AssociationFailureIsReported)
{
    // The failure box is the second one, after the question, and names the extension that could
    // not be associated.
    check("chkFlv")->setChecked(true);
    damageStore();
    button("cmdGL")->click();
    ASSERT_EQ(boxes->texts().size(), 2);
    EXPECT_TRUE(boxes->texts()[1].contains(QStringLiteral(".flv")));
}

} // namespace
