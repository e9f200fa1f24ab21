#pragma once

#include "platform/media/FlashControl.h"

#include <QPointer>
#include <QWidget>
#include <QStringList>
#include <memory>
#include <vector>

namespace mipo::platform {

// Test double: a Flash control that plays nothing and keeps everything it is
// given. Its factory writes "create <progId>" and "load <path>" into one log
// shared by all its controls, so the order across controls can be checked.
class RecordingFlashControl : public FlashControl {
    Q_OBJECT
public:
    RecordingFlashControl(QString progId, QString name, QWidget* container, std::shared_ptr<QStringList> log);

    QString progId() const override { return progId_; }
    QString name() const override { return name_; }
    QWidget* Container() const override { return container_; }
    void setContainer(QWidget* container) override { container_ = container; }
    int Left() const override { return left_; }
    int Top() const override { return top_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void setLeft(int twips) override { left_ = twips; }
    void setTop(int twips) override { top_ = twips; }
    void setWidth(int twips) override { width_ = twips; }
    void setHeight(int twips) override { height_ = twips; }
    bool Visible() const override { return visible_; }
    void setVisible(bool visible) override { visible_ = visible; }
    void setBackgroundColor(qint32 color) override { background = color; }
    void setMenu(bool fullMenu) override { menu = fullMenu; }
    void setFlashVars(const QString& vars) override { vars_ = vars; }
    QString FlashVars() const override { return vars_; }
    void LoadMovie(int layer, const QString& path) override;
    void CallFunction(const QString& invokeXml) override { calls << invokeXml; }
    Showing showing() const override { return shows; }

    // Reports as the player movie does: an FSCommand whose argument the window reads.
    void report(const QString& argument);

    QStringList loads;         // "layer:path", in order
    QStringList calls;         // every invoke request
    qint32 background = 12345; // neither -1 nor black, so a test sees whether it was set
    bool menu = true;
    int reportsSent = 0;
    Showing shows = Showing::Picture; // what the test says the area shows

private:
    QString progId_, name_;
    QPointer<QWidget> container_;
    int left_ = -1, top_ = -1, width_ = -1, height_ = -1;
    bool visible_ = false;
    QString vars_;
    std::shared_ptr<QStringList> log_;
};

class RecordingFlashControlFactory : public FlashControlFactory {
public:
    std::unique_ptr<FlashControl> create(const QString& progId, const QString& name, QWidget* container) override;

    // The control made last, or null once it was removed again.
    RecordingFlashControl* last() const { return made.empty() ? nullptr : made.back().data(); }
    // Every movie any control was asked to load, in order.
    QStringList loaded() const;

    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    std::vector<QPointer<RecordingFlashControl>> made; // null once deleted
};

} // namespace mipo::platform
