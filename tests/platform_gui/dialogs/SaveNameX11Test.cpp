// The save dialog on a real X server: a name typed without an extension and
// confirmed with Enter, under each filter the user may pick. The program
// starts its own Xvfb before the application exists.
#include "DialogDriver.h"
#include "platform/gui/FileDialogs.h"
#include "support/PrivateXMain.h"
#include "support/WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

using namespace mipo::platform;

namespace {

TEST(SaveDialogOnX11, ANameTypedWithoutExtensionGetsTheChosenFiltersOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"b.flv", "b"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList filters{QStringLiteral("FLV视频(*.flv) (*.flv)"), QStringLiteral("MP4视频(*.mp4) (*.mp4)"),
                              QStringLiteral("所有支持文件 (*.swf *.flv)"), QStringLiteral("所有文件(*.*) (*.*)")};
    const struct {
        int filterIndex; // what the caller preselects (1 = first)
        int picked;      // the entry the user picks in the dialog, -1 none
        const char* typed;
        const char* answer;
        bool asked; // about replacing a file there
    } cases[] = {
        {1, -1, "mix", "mix.flv", false},     // the filter the caller chose
        {1, 1, "mix", "mix.mp4", false},      // the filter picked last counts
        {2, 0, "mix", "mix.flv", false},      // and back
        {3, -1, "mix", "mix.swf", false},     // the first type of several
        {4, -1, "mix", "mix", false},         // "*.*" names no type
        {1, -1, "mix.txt", "mix.txt", false}, // a typed extension stays
        {1, -1, "b", "b.flv", true},          // the question concerns the name written...
        {2, -1, "b", "b.mp4", false},         // ...not the one typed
    };
    QtFileDialogs dialogs;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " filter " + std::to_string(c.filterIndex) + " picked " + std::to_string(c.picked));
        bool asked = false;
        whenDialogOpens([&](QFileDialog* d) {
            if (c.picked >= 0) {
                auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                ASSERT_TRUE(types);
                types->setCurrentIndex(c.picked);
                emit types->activated(c.picked);
                emit types->textActivated(types->currentText());
            }
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            // Typed into as a person types: the window active, the name box focused.
            d->activateWindow();
            ASSERT_TRUE(waitUntil([&] { return d->isActiveWindow(); }, 5000));
            name->setFocus();
            ASSERT_TRUE(name->hasFocus());
            name->clear();
            QTest::keyClicks(name, QString::fromUtf8(c.typed));
            // The question comes up inside the dialog's accept: answered from the next tick.
            QTimer::singleShot(0, qApp, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                        asked = true;
                        box->button(QMessageBox::Yes)->click();
                    }
            });
            QTest::keyClick(name, Qt::Key_Return);
        });
        const auto chosen = dialogs.saveFile(nullptr, QStringLiteral("保存文件"), filters, c.filterIndex, QString(), dir.path());
        ASSERT_TRUE(chosen);
        EXPECT_EQ(QDir(dir.path()).relativeFilePath(*chosen).toStdString(), c.answer);
        EXPECT_EQ(asked, c.asked);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return runTestsOnPrivateX(argc, argv);
}
