#include "web/DownloadList.h"

#include <QStringList>

namespace mipo::web {

qsizetype TripleCount(qsizetype fields)
{
    // round((F - 3) / 3) + 1 with F - 3 never a multiple of 3 plus a half:
    // the remainders 1 and 2 round down and up. Below 2 fields there is none.
    if (fields < 2)
        return 0;
    return (fields - 3 + (fields - 3 >= 0 ? 1 : -1)) / 3 + 1;
}

QList<DownloadTriple> ReadDownloadList(const QString& list)
{
    const QStringList fields = list.split(QLatin1Char(','));
    const qsizetype count = TripleCount(fields.size());
    QList<DownloadTriple> triples;
    triples.reserve(count);
    for (qsizetype k = 0; k < count; ++k)
        triples.append({fields.value(3 * k), fields.value(3 * k + 1), fields.value(3 * k + 2)});
    return triples;
}

bool IsBlank(const QString& text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

} // namespace mipo::web
