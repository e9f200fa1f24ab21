/*
 * Shows a plain-text message, light grey on black, in place of a game. The label built in the
 * constructor becomes the control's view. LoadMovie only traces the path and puts the
 * missing-player text into the label.
 */
#include "platform/media/MissingGameControl.h"

#include "platform/MediaFile.h"
#include "platform/Trace.h"

#include <QLabel>
#include <QPalette>

namespace mipo::platform {

MissingGameControl::MissingGameControl(QString progId, QString name, QWidget* container)
    : FlashControlBase(std::move(progId), std::move(name), container)
{
    message_ = new QLabel;
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    QPalette colours = message_->palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, QColor(0xDD, 0xDD, 0xDD));
    message_->setPalette(colours);
    message_->setAutoFillBackground(true);
    setView(message_);
}

void MissingGameControl::LoadMovie(int, const QString& path)
{
    trace(QStringLiteral("game not played: %1: no web engine module").arg(path));
    message_->setText(missingGamePlayerText());
}

FlashControl::Showing MissingGameControl::showing() const
{
    // The label starts out empty, so this reports Nothing until LoadMovie has run and Message
    // after.
    return message_->text().isEmpty() ? Showing::Nothing : Showing::Message;
}

} // namespace mipo::platform
