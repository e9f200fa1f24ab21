#include "platform/gui/FileDialogs.h"
#include "platform/gui/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace mipo::platform;

namespace {

// Acts on the file dialog that opens next, as a person would.
void whenDialogOpens(std::function<void(QFileDialog*)> act, int attempts = 100)
{
    // The first look comes as soon as the dialog's own loop runs.
    QTimer::singleShot(attempts == 100 ? 0 : 50, qApp, [act, attempts] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                act(d);
                return;
            }
        if (attempts > 0)
            whenDialogOpens(act, attempts - 1);
    });
}

class QtDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a.swf", "b.flv", "notes.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    QTemporaryDir dir;
    QtFileDialogs dialogs;
};

TEST_F(QtDialogs, OpenReturnsTheChosenFilesAndNothingWhenCancelled)
{
    QString title;
    QStringList filters;
    whenDialogOpens([&](QFileDialog* d) {
        title = d->windowTitle();
        filters = d->nameFilters();
        d->selectFile(QStringLiteral("\"a.swf\" \"b.flv\""));
        QMetaObject::invokeMethod(d, "accept");
    });
    const auto chosen =
        dialogs.openFiles(nullptr, QStringLiteral("打开文件"), {QStringLiteral("所有支持文件 (*.swf *.flv)")}, dir.path());
    ASSERT_TRUE(chosen);
    QStringList names;
    for (const QString& path : *chosen)
        names << QDir(dir.path()).relativeFilePath(path);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.swf"), QStringLiteral("b.flv")}));
    EXPECT_EQ(title, QStringLiteral("打开文件"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("所有支持文件 (*.swf *.flv)")});

    whenDialogOpens([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(dialogs.openFiles(nullptr, QStringLiteral("打开文件"), {}, dir.path()));
}

TEST_F(QtDialogs, OpenOffersToCreateATypedNameThatDoesNotExist)
{
    for (bool agree : {true, false}) {
        QString question;
        whenDialogOpens([&](QFileDialog* d) {
            d->selectFile(QStringLiteral("new.swf"));
            QTimer::singleShot(0, qApp, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                        question = box->text();
                        if (QAbstractButton* answer = box->button(agree ? QMessageBox::Yes : QMessageBox::No))
                            answer->click();
                        else
                            box->reject();
                    }
            });
            // Refused (or never asked), the dialog stays open: close it then.
            QTimer::singleShot(1000, d, [d] { d->reject(); });
            QMetaObject::invokeMethod(d, "accept");
        });
        const auto chosen = dialogs.openFiles(nullptr, QStringLiteral("打开文件"), {}, dir.path());
        EXPECT_TRUE(question.contains(QStringLiteral("new.swf")) && question.contains(QStringLiteral("创建")))
            << question.toStdString();
        if (agree) {
            ASSERT_TRUE(chosen);
            EXPECT_EQ(*chosen, QStringList{dir.filePath(QStringLiteral("new.swf"))});
        } else {
            EXPECT_FALSE(chosen);
        }
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.swf")))) << "the dialog creates nothing";
    }
}

TEST_F(QtDialogs, SaveOffersTheDefaultNameAndReturnsTheChosenPath)
{
    QString offered;
    whenDialogOpens([&](QFileDialog* d) {
        offered = d->selectedFiles().value(0);
        d->selectFile(QStringLiteral("joined.flv"));
        QMetaObject::invokeMethod(d, "accept");
    });
    const auto chosen = dialogs.saveFile(nullptr, QStringLiteral("保存文件"), {QStringLiteral("FLV视频 (*.flv)")}, 1,
                                         QStringLiteral("default.flv"), dir.path());
    EXPECT_TRUE(offered.endsWith(QStringLiteral("default.flv"))) << offered.toStdString();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir.filePath(QStringLiteral("joined.flv")));

    whenDialogOpens([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(dialogs.saveFile(nullptr, QStringLiteral("保存文件"), {}, 1, QString(), dir.path()));
}

TEST_F(QtDialogs, SavingOverAnExistingFileAsksFirst)
{
    bool asked = false;
    whenDialogOpens([&](QFileDialog* d) {
        d->selectFile(QStringLiteral("a.swf"));
        // The question comes up inside accept(): answer it from the next tick.
        QTimer::singleShot(0, qApp, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    asked = true;
                    box->button(QMessageBox::Yes)->click();
                }
        });
        QMetaObject::invokeMethod(d, "accept");
    });
    const auto chosen = dialogs.saveFile(nullptr, QStringLiteral("保存文件"), {}, 1, QString(), dir.path());
    EXPECT_TRUE(asked);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir.filePath(QStringLiteral("a.swf")));
}

TEST_F(QtDialogs, QtsOwnTextsSpeakChinese)
{
    ASSERT_TRUE(installChineseQtTranslations(*qApp)) << "Qt's Chinese catalogue is missing";
    QStringList captions;
    whenDialogOpens([&](QFileDialog* d) {
        for (const QAbstractButton* b : d->findChildren<QAbstractButton*>())
            captions << b->text();
        d->reject();
    });
    dialogs.openFiles(nullptr, QStringLiteral("打开文件"), {}, dir.path());
    EXPECT_TRUE(captions.contains(QStringLiteral("取消"))) << captions.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(captions.contains(QStringLiteral("Cancel")));
}

} // namespace
