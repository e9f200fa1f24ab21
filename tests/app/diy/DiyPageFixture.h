#pragma once

// The DIY page on the real main window, headless, with scripted message
// boxes and file dialogs and a folder of its own for the files it uses.
#include "WindowFixture.h"

#include "app/diy/DiyPage.h"
#include "support/PrivateTempFolder.h"
#include "support/ScriptedFileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

// A box that says the pictures folder was not made because a file stands on
// its way at `blocker`: both are named (for the box to cut when too long
// for the screen), and the file is said for what it is.
inline void expectPicturesFolderBlockedBy(const mipo::platform::ScriptedMessageBoxes::Shown& box, const QString& blocker)
{
    const QStringList names = box.names();
    ASSERT_EQ(names.size(), 2) << names.join(u'|').toStdString();
    EXPECT_TRUE(names[0].startsWith(blocker + u'/') && names[0].endsWith(QStringLiteral("/pictures"))) << names[0].toStdString();
    EXPECT_EQ(names[1].toStdString(), blocker.toStdString());
    EXPECT_TRUE(box.text.contains(QStringLiteral("：这个名称已经被占用）"))) << box.text.toStdString();
}

class DiyPageTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        QDir().mkpath(files());
    }

    mipo::app::DiyPage& page()
    {
        if (!window) {
            auto& w = start();
            w.ShowPage(QStringLiteral("DIY游戏合集"));
        }
        return window->diy();
    }
    // New project, answering its question Yes.
    mipo::app::DiyPage& fresh()
    {
        mipo::app::DiyPage& p = page();
        boxes->answer(mipo::platform::MsgResult::Yes);
        p.imgNew_Click();
        boxes->clear();
        return p;
    }
    QString files() const { return dir.filePath(QStringLiteral("files")); }
    QString file(const QString& name, const QByteArray& bytes = "FWS-item") const
    {
        const QString path = files() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString picture(const QString& name, QColor colour = Qt::red) const
    {
        const QString path = files() + QLatin1Char('/') + name;
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    template <class T = QWidget> T* w(const char* name) const { return part<T>(*window, name); }
    QLineEdit* box(const char* name) const { return w<QLineEdit>(name); }
    QStringList texts(const char* list) const
    {
        QStringList out;
        for (int i = 0; i < w<QListWidget>(list)->count(); ++i)
            out << w<QListWidget>(list)->item(i)->text();
        return out;
    }
    QStringList entries() const { return texts("lstDSLB"); }
    QStringList records() const { return texts("lstZJList"); }
    int selected() const { return w<QListWidget>("lstDSLB")->currentRow(); }
    void addItem(const QString& name, const QString& path, const QString& intro = {})
    {
        box("txtDSName")->setText(name);
        box("txtDSFile")->setText(path);
        w<QPlainTextEdit>("txtDSJS")->setPlainText(intro);
        page().imgAdd_Click();
    }
    QString lastMessage() { return boxes->shown().empty() ? QString() : boxes->shown().back().text; }
    bool pictureShown(const char* name) const { return !w<QLabel>(name)->pixmap().isNull(); }

    mipo::platform::ScopedScriptedFileDialogs dialogs;
    PrivateTempFolder temp;
};
