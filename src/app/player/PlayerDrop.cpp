/*
 * Decides what a dropped or chosen path becomes and loads it into a new Flash control. kind sorts
 * the path by list or extension. play creates the control through the create hook and places it.
 * It then feeds the control either the player movie with generated flash vars, or the .swf itself.
 */
#include "app/player/PlayerDrop.h"

#include "platform/MessageBox.h"
#include "platform/media/FlashControl.h"

#include <QFileInfo>

namespace mipo::app {

namespace {

// A "|" separates the paths of a list, yet file names may hold it too: a
// text that names something by its whole name is that one file.
bool isList(const QString& file)
{
    return file.contains(QLatin1Char('|')) && !QFileInfo::exists(file);
}

} // namespace

PlayerDrop::Kind PlayerDrop::kind(const QString& file)
{
    // For a path of fewer than four characters, right(4) gives the whole path. Such a path matches
    // no type and is Unsupported unless it is a list.
    const QString type = file.right(4).toLower();
    if (isList(file) || type == QLatin1String(".flv") || type == QLatin1String(".mp3") || type == QLatin1String(".jpg")
        || type == QLatin1String(".gif"))
        return Kind::PlayerMovie;
    if (type == QLatin1String(".swf"))
        return Kind::Game;
    if (type == QLatin1String(".mip"))
        return Kind::Collection;
    return Kind::Unsupported;
}

bool PlayerDrop::play(const QString& files, const QString& titles) const
{
    QString file = files;
    if (const qsizetype nul = file.indexOf(QChar(0)); nul >= 0)
        file.truncate(nul);
    const Kind k = kind(file);
    // A collection returns false with no message and no control made.
    if (k == Kind::Collection)
        return false;
    if (k == Kind::Unsupported) {
        platform::msgBox(owner, QStringLiteral("暂不支持你所选的文件格式，谢谢！"));
        return false;
    }
    platform::FlashControl* control = create ? create(k == Kind::PlayerMovie ? kPlayerMovieProgId : kGameProgId) : nullptr;
    if (!control)
        return false;
    if (place)
        place(*control);
    control->setVisible(true);
    if (k == Kind::PlayerMovie) {
        control->setBackgroundColor(0);
        const std::vector<PlayerItem> items =
            isList(file) ? PlayerFlashVars::items(file, titles) : std::vector<PlayerItem>{{file, titles}};
        control->setFlashVars(PlayerFlashVars::text(items, config));
        control->LoadMovie(0, playerMovie);
    } else {
        control->LoadMovie(0, file);
    }
    return true;
}

} // namespace mipo::app
