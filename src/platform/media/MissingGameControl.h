#pragma once

#include "platform/media/FlashControlBase.h"

class QLabel;

namespace mipo::platform {

// Stands in for the game control when the web engine side of the program
// (its module beside the program) cannot be loaded: the player area says
// so in place of a game, and the rest of the program goes on.
class MissingGameControl : public FlashControlBase {
public:
    MissingGameControl(QString progId, QString name, QWidget* container);

    void setBackgroundColor(qint32) override { }
    void setMenu(bool) override { }
    void LoadMovie(int layer, const QString& path) override;
    void CallFunction(const QString&) override { }
    Showing showing() const override;

private:
    QLabel* message_ = nullptr;
};

} // namespace mipo::platform
