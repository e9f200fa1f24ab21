#pragma once

#include "app/frmMain.h"
#include "platform/AppPaths.h"
#include "platform/MessageBox.h"
#include "platform/NetState.h"
#include "platform/Registry.h"
#include "platform/gui/FlashControl.h"
#include "platform/gui/RecordingWebPane.h"

#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A Flash control that plays nothing and keeps everything it was given.
class RecordedFlash : public mipo::platform::FlashControl {
public:
    RecordedFlash(QString progId, QString name, QWidget* container)
        : progId_(std::move(progId)), name_(std::move(name)), container_(container)
    {
    }
    QString progId() const override { return progId_; }
    QString name() const override { return name_; }
    QWidget* Container() const override { return container_; }
    void setContainer(QWidget* c) override { container_ = c; }
    int Left() const override { return left_; }
    int Top() const override { return top_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void setLeft(int v) override { left_ = v; }
    void setTop(int v) override { top_ = v; }
    void setWidth(int v) override { width_ = v; }
    void setHeight(int v) override { height_ = v; }
    bool Visible() const override { return visible_; }
    void setVisible(bool v) override { visible_ = v; }
    void setBackgroundColor(qint32 c) override { background = c; }
    void setMenu(bool m) override { menu = m; }
    void setFlashVars(const QString& v) override { vars_ = v; }
    QString FlashVars() const override { return vars_; }
    void LoadMovie(int layer, const QString& path) override { loads << QString::number(layer) + ":" + path; }
    void CallFunction(const QString& xml) override { calls << xml; }

    // Reports as the player movie does, and then still looks at itself.
    void report(const QString& argument)
    {
        emit ObjectEvent(QStringLiteral("FSCommand"), {QStringLiteral("mipoPlayer"), argument});
        reportsSent++;
    }

    QStringList loads, calls;
    qint32 background = 12345;
    bool menu = true;
    int reportsSent = 0;

private:
    QString progId_, name_;
    QPointer<QWidget> container_;
    int left_ = -1, top_ = -1, width_ = -1, height_ = -1;
    bool visible_ = false;
    QString vars_;
};

class RecordedFlashFactory : public mipo::platform::FlashControlFactory {
public:
    std::unique_ptr<mipo::platform::FlashControl> create(const QString& progId, const QString& name, QWidget* container) override
    {
        auto c = std::make_unique<RecordedFlash>(progId, name, container);
        made.emplace_back(c.get());
        return c;
    }
    // Every control made, in order; null once deleted.
    std::vector<QPointer<RecordedFlash>> made;
};

// The main window on doubles (private program folder and registry, offline,
// recorded web panes and message boxes) with a chosen Flash factory.
class PlayerWindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mipo::platform::AppPaths::setExecutableFile(dir.filePath("mipoview"));
        oldRegistry = mipo::platform::Registry::install(
            std::make_unique<mipo::platform::Registry>(dir.filePath("registry")));
        mipo::platform::NetState::setOverride(false);
    }

    void TearDown() override
    {
        window.reset();
        mipo::platform::Registry::install(std::move(oldRegistry));
        mipo::platform::NetState::setOverride(std::nullopt);
        mipo::platform::AppPaths::setExecutableFile({});
    }

    mipo::app::frmMain& start(std::shared_ptr<mipo::platform::FlashControlFactory> factory)
    {
        mipo::app::frmMainServices s;
        s.flash = std::move(factory);
        s.webPanes = std::make_shared<mipo::platform::RecordingWebPaneFactory>();
        s.endProcess = [](int) {};
        s.closeWindowByTitle = [](const QString&) {};
        s.openUrl = [](const QString&) {};
        s.showJoiner = [] {};
        window = std::make_unique<mipo::app::frmMain>(std::move(s));
        window->startUp();
        return *window;
    }

    QTemporaryDir dir;
    std::unique_ptr<mipo::platform::Registry> oldRegistry;
    mipo::platform::ScopedScriptedMessageBoxes boxes;
    std::unique_ptr<mipo::app::frmMain> window;
};
