/*
 * Builds page widgets at fixed geometry under a parent that owns them, giving most of them object
 * names, and fills panels either with a flat colour or with the window's skin. The backdrop
 * repaints the part of the window skin that lies under it. The image button pairs a skin button
 * with a caption label of the same size laid over it.
 */
#include "app/window/PageWidgets.h"

#include "app/window/ClickLabel.h"
#include "app/window/Skin.h"
#include "app/window/SkinButton.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace mipo::app {

QWidget* makePanel(const QString& name, QWidget* parent, const QRect& geometry, const QColor& colour)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setGeometry(geometry);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    return w;
}

namespace {

class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QWidget* w = window();
        // Shifts the painter by the widget's offset in its window, so the skin painted for the
        // whole window rect lines up with its surroundings; a backdrop at (20, 30) paints from
        // (-20, -30).
        p.translate(-mapTo(w, QPoint(0, 0)));
        Skin::paintWindow(p, w->rect());
    }
};

} // namespace

QWidget* makeBackdrop(const QString& name, QWidget* parent, const QRect& geometry)
{
    auto* w = new Backdrop(parent);
    w->setObjectName(name);
    w->setGeometry(geometry);
    // The skin covers the whole rect, so Qt does not need to clear the background first.
    w->setAttribute(Qt::WA_OpaquePaintEvent);
    return w;
}

QLabel* makeLabel(const QString& text, QWidget* parent, const QRect& geometry)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(geometry);
    return l;
}

QCheckBox* makeCheckBox(const QString& name, const QString& caption, QWidget* parent, const QRect& geometry, bool ticked)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setGeometry(geometry);
    c->setChecked(ticked);
    return c;
}

QLineEdit* makeLineEdit(const QString& name, const QString& text, QWidget* parent, const QRect& geometry)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setGeometry(geometry);
    return e;
}

QGroupBox* makeFrame(int index, const QString& caption, QWidget* parent, const QRect& geometry)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(QStringLiteral("Frame%1").arg(index));
    f->setGeometry(geometry);
    return f;
}

void paintPageColour(QWidget* widget)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, Skin::pageColour());
    // The button role takes the page colour as well as the window background.
    pal.setColor(QPalette::Button, Skin::pageColour());
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

std::pair<SkinButton*, ClickLabel*> makeImageButton(const char* name, const char* labelName, const QString& caption,
                                                    QWidget* parent, const QRect& geometry)
{
    auto* button = new SkinButton(SkinButton::Look::Command, caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    auto* label = new ClickLabel(caption, parent);
    label->setObjectName(QLatin1String(labelName));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(geometry);
    // The label is created after the button, so it lies on top; its translucent background leaves
    // the button visible beneath the centred caption.
    label->setAttribute(Qt::WA_TranslucentBackground);
    return {button, label};
}

} // namespace mipo::app
