/*
 * Maps a path's last four characters, lowered, to the media table's picture number, and builds a
 * file row's data text.
 */
#include "app/library/LibraryRow.h"

namespace mipo::app {

QString LibraryRow::itemData() const
{
    return name + kLocationMark + path;
}

const QList<MediaType>& mediaTypes()
{
    static const QList<MediaType> types = {
        {QStringLiteral(".mip"), QStringLiteral("MIP文件"), 1},
        {QStringLiteral(".flv"), QStringLiteral("FLV文件"), 2},
        {QStringLiteral(".swf"), QStringLiteral("SWF文件"), 3},
    };
    return types;
}

int pictureForPath(const QString& path)
{
    // "Clip.FLV" gives ".flv" and so picture 2; "a.mp4" matches nothing and gives -1.
    const QString tail = path.right(4).toLower();
    for (const MediaType& type : mediaTypes())
        if (tail == type.extension)
            return type.picture;
    return -1;
}

bool isLibraryFile(const QString& path)
{
    return pictureForPath(path) > 0;
}

} // namespace mipo::app
