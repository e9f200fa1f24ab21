/*
 * Holds what every Flash host control shares: the movie widget, placed in the container under the
 * control's name, the control's position and size in twips, and its visibility. Each setter stores
 * its value and calls place. place does nothing until setView has supplied a widget, and from then
 * on it reapplies geometry and visibility after every change. FSCommand reports are delivered
 * later through the event loop as ObjectEvent. parseInvoke turns an invoke request into a callee
 * name and its argument texts.
 */
#include "platform/media/FlashControlBase.h"

#include "platform/Trace.h"
#include "platform/Twips.h"

#include <QMetaObject>
#include <QXmlStreamReader>

namespace mipo::platform {

FlashControlBase::FlashControlBase(QString progId, QString name, QWidget* container)
    : progId_(std::move(progId))
    , name_(std::move(name))
    , container_(container)
{
    connect(this, &FlashControlBase::firstFrameShown, this, [this] { trace(QStringLiteral("first frame shown")); });
}

FlashControlBase::~FlashControlBase()
{
    // view_ is a QPointer, so if the widget was already destroyed with its container, data() is
    // null and the delete does nothing.
    delete view_.data();
}

void FlashControlBase::setView(QWidget* view)
{
    view_ = view;
    view_->setObjectName(name_);
    view_->setParent(container_);
    place();
}

void FlashControlBase::setContainer(QWidget* container)
{
    container_ = container;
    if (view_) {
        view_->setParent(container_);
        place();
    }
}

void FlashControlBase::setLeft(int twips)
{
    left_ = twips;
    place();
}
void FlashControlBase::setTop(int twips)
{
    top_ = twips;
    place();
}
void FlashControlBase::setWidth(int twips)
{
    width_ = twips;
    place();
}
void FlashControlBase::setHeight(int twips)
{
    height_ = twips;
    place();
}

void FlashControlBase::setVisible(bool visible)
{
    visible_ = visible;
    place();
}

void FlashControlBase::place()
{
    if (!view_)
        return;
    // A size that converts to a negative pixel count is clamped to zero before it reaches
    // setGeometry.
    view_->setGeometry(px(left_), px(top_), qMax(0, px(width_)), qMax(0, px(height_)));
    // container_ is a QPointer, so once the container is destroyed the view is hidden even when
    // visible_ is true.
    view_->setVisible(visible_ && container_);
}

void FlashControlBase::reportFSCommand(const QString& command, const QString& arguments)
{
    QMetaObject::invokeMethod(
        this,
        [this, command, arguments] {
            emit ObjectEvent(QStringLiteral("FSCommand"), {command, arguments});
        },
        Qt::QueuedConnection);
}

bool FlashControlBase::parseInvoke(const QString& xml, QString* name, QStringList* arguments)
{
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != u"invoke")
        return false;
    const QString callee = r.attributes().value(QLatin1String("name")).toString();
    QStringList args;
    // Children of invoke other than arguments are skipped whole. Each child of arguments adds one
    // entry, the text of it and of any nested elements.
    while (r.readNextStartElement()) {
        if (r.name() != u"arguments") {
            r.skipCurrentElement();
            continue;
        }
        while (r.readNextStartElement()) {
            // Only strings are ever passed; other types are handed over as their text.
            args << r.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    // On malformed XML or a missing name attribute, the outputs are left untouched.
    if (r.hasError() || callee.isEmpty())
        return false;
    *name = callee;
    *arguments = args;
    return true;
}

} // namespace mipo::platform
