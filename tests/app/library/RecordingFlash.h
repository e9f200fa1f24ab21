#pragma once

#include "platform/gui/FlashControl.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

// A Flash control that plays nothing and remembers what it was given; the
// test makes it report as the player movie would.
class RecordingFlash : public mipo::platform::FlashControl {
public:
    RecordingFlash(QString progId, QString name, QWidget* container, std::shared_ptr<QStringList> log)
        : progId_(std::move(progId)), name_(std::move(name)), container_(container), log_(std::move(log))
    {
    }

    QString progId() const override { return progId_; }
    QString name() const override { return name_; }
    QWidget* Container() const override { return container_; }
    void setContainer(QWidget* container) override { container_ = container; }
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
    void setBackgroundColor(qint32) override {}
    void setMenu(bool) override {}
    void setFlashVars(const QString& vars) override { flashVars_ = vars; }
    QString FlashVars() const override { return flashVars_; }
    void LoadMovie(int, const QString& path) override
    {
        movie = path;
        log_->append(path);
    }
    void CallFunction(const QString&) override {}

    void report(const QString& argument) { emit ObjectEvent(QStringLiteral("FSCommand"), {QString(), argument}); }

    QString movie;

private:
    QString progId_, name_;
    QPointer<QWidget> container_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = false;
    QString flashVars_;
    std::shared_ptr<QStringList> log_;
};

// Hands out recording controls and keeps a pointer to each one still alive.
class RecordingFlashFactory : public mipo::platform::FlashControlFactory {
public:
    std::unique_ptr<mipo::platform::FlashControl> create(const QString& progId, const QString& name, QWidget* container) override
    {
        auto control = std::make_unique<RecordingFlash>(progId, name, container, loaded);
        created.append(QPointer<RecordingFlash>(control.get()));
        return control;
    }
    // The control made last, or null when it was removed again.
    RecordingFlash* last() const { return created.isEmpty() ? nullptr : created.last().data(); }
    // Every movie any control was asked to load, in order.
    std::shared_ptr<QStringList> loaded = std::make_shared<QStringList>();
    QList<QPointer<RecordingFlash>> created;
};
