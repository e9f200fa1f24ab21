#pragma once

#include <QObject>

namespace mipo::platform {

class RuffleFlashControl;

// The object the game page sees as "host" on the web channel.
class RuffleBridge : public QObject {
    Q_OBJECT
public:
    explicit RuffleBridge(RuffleFlashControl* control);

public slots:
    void ready();
    void loaded();
    void failed(const QString& reason);
    void fsCommand(const QString& command, const QString& arguments);

private:
    RuffleFlashControl* control_;
};

} // namespace mipo::platform
