#pragma once

#include "platform/media/FlashControl.h"

#include <QPointer>
#include <QWidget>

namespace mipo::platform {

// What the real Flash hosts share: the widget that shows the movie, kept as
// a child of the container under the control's name, its place in twips,
// visibility and FlashVars, and event delivery.
class FlashControlBase : public FlashControl {
    Q_OBJECT
public:
    ~FlashControlBase() override;

    QString progId() const override { return progId_; }
    QString name() const override { return name_; }
    QWidget* Container() const override { return container_; }
    void setContainer(QWidget* container) override;
    int Left() const override { return left_; }
    int Top() const override { return top_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void setLeft(int twips) override;
    void setTop(int twips) override;
    void setWidth(int twips) override;
    void setHeight(int twips) override;
    bool Visible() const override { return visible_; }
    void setVisible(bool visible) override;
    void setFlashVars(const QString& vars) override { flashVars_ = vars; }
    QString FlashVars() const override { return flashVars_; }

    // The widget that shows the movie (a child of the container).
    QWidget* view() const { return view_; }

    // Splits an invoke request into the callback's name and its string
    // arguments; false when the text is not one.
    static bool parseInvoke(const QString& xml, QString* name, QStringList* arguments);

protected:
    FlashControlBase(QString progId, QString name, QWidget* container);
    // Takes the widget; it is deleted with the control.
    void setView(QWidget* view);
    // Reports an FSCommand call of the movie. Delivery waits for the event
    // loop, so a handler may remove the control without pulling the ground
    // from under the code that reported; a removed control reports nothing.
    void reportFSCommand(const QString& command, const QString& arguments);

private:
    void place();

    QString progId_, name_, flashVars_;
    QPointer<QWidget> container_;
    QPointer<QWidget> view_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = false;
};

} // namespace mipo::platform
