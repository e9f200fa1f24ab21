#pragma once

#include "platform/media/FlashControl.h"

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

// A shown container of 320 x 240 pixels that records the events of the
// control placed into it.
class FlashStage {
public:
    FlashStage();
    // Creates the control through the program's factory and fills the container with it.
    void create(const QString& progId);
    mipo::platform::FlashControl* control() const { return control_.get(); }
    std::unique_ptr<mipo::platform::FlashControl>& owned() { return control_; }
    QWidget* container() { return &container_; }

    // Argument texts of the FSCommand events so far, in order.
    const QStringList& commands() const { return commands_; }
    const std::vector<QStringList>& events() const { return events_; }
    bool waitForCommand(const QString& argument, int ms);

    // The colour at a fraction of the control's grabbed picture.
    static QColor at(const QImage& image, double fx, double fy);

private:
    QWidget container_;
    std::unique_ptr<mipo::platform::FlashControl> control_;
    QStringList commands_;
    std::vector<QStringList> events_;
};

// Writes a file of the given bytes into a folder and gives its path.
QString writeTestFile(const QString& folder, const QString& name, const QByteArray& bytes);
// 4 KB of bytes that are no media format's.
QByteArray junkBytes();

// True when two colours are within `tolerance` on every channel.
bool near(const QColor& a, const QColor& b, int tolerance = 40);
