#pragma once

#include <QObject>
#include <QPointer>

namespace mipo::platform {

class RuffleFlashControl;

// The object a game page sees as "host" on its web channel. It belongs to the
// page and speaks for whichever control holds the page at the moment.
class RuffleBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void setControl(RuffleFlashControl* control);
    // The page's script is up and the web channel connected.
    bool isReady() const { return ready_; }

public slots:
    void ready();
    void loaded();
    void failed(const QString& reason);
    void fsCommand(const QString& command, const QString& arguments);

private:
    QPointer<RuffleFlashControl> control_;
    bool ready_ = false;
};

} // namespace mipo::platform
