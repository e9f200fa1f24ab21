/*
 * Records what a test's Flash controls are given. The factory logs each creation in one shared log
 * and hands that log to the control it makes, so a control's load lines follow its own create
 * line. loaded() reads the paths back out of that log.
 */
#include "support/RecordingFlashControl.h"

namespace mipo::platform {

RecordingFlashControl::RecordingFlashControl(QString progId, QString name, QWidget* container, std::shared_ptr<QStringList> log)
    : progId_(std::move(progId))
    , name_(std::move(name))
    , container_(container)
    , log_(std::move(log))
{
}

void RecordingFlashControl::LoadMovie(int layer, const QString& path)
{
    // Kept per control with its layer: layer 0 and "a.swf" give "0:a.swf". The shared log gets the
    // path alone.
    loads << QString::number(layer) + QLatin1Char(':') + path;
    if (log_)
        log_->append(QStringLiteral("load ") + path);
}

void RecordingFlashControl::report(const QString& argument)
{
    emit ObjectEvent(QStringLiteral("FSCommand"), {QStringLiteral("mipoPlayer"), argument});
    ++reportsSent;
}

std::unique_ptr<FlashControl> RecordingFlashControlFactory::create(const QString& progId, const QString& name, QWidget* container)
{
    log->append(QStringLiteral("create ") + progId);
    auto control = std::make_unique<RecordingFlashControl>(progId, name, container, log);
    // made keeps guarding pointers, so last() turns null once the caller's unique_ptr deletes the
    // control.
    made.emplace_back(control.get());
    return control;
}

QStringList RecordingFlashControlFactory::loaded() const
{
    QStringList paths;
    for (const QString& line : *log)
        if (line.startsWith(QStringLiteral("load ")))
            paths << line.mid(5);
    return paths;
}

} // namespace mipo::platform
