/*
 * Measures a file name in the bytes QFile::encodeName gives, and cuts a name to a byte limit only
 * at grapheme boundaries.
 */
#include "platform/FileNameBytes.h"

#include <QFile>
#include <QTextBoundaryFinder>

namespace mipo::platform {

qsizetype FileNameBytes(const QString& name)
{
    return QFile::encodeName(name).size();
}

QString CutFileName(const QString& name, qsizetype maxBytes)
{
    if (FileNameBytes(name) <= maxBytes)
        return name;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    qsizetype fits = 0;
    qsizetype bytes = 0;
    // Sums each grapheme's bytes; fits ends at the last one within maxBytes, and toNextBoundary's
    // -1 ends the loop.
    for (qsizetype from = 0, to = characters.toNextBoundary(); to > 0; from = to, to = characters.toNextBoundary()) {
        bytes += FileNameBytes(name.mid(from, to - from));
        if (bytes > maxBytes)
            break;
        fits = to;
    }
    return name.left(fits);
}

} // namespace mipo::platform
