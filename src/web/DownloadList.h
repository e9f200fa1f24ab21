#pragma once

#include <QList>
#include <QString>

namespace mipo::web {

// One file of a download list: where to fetch it, the full local path to
// save it at, and its flag.
struct DownloadTriple {
    QString address;
    QString path;
    QString flag;
    friend bool operator==(const DownloadTriple&, const DownloadTriple&) = default;
};

// Flags. "1": the address's entry in the download cache is removed first.
// "2": the user agreed to replace an existing file at the path, which stays
// until the new one has arrived whole. Anything else ("0"): an existing file
// is kept and nothing is fetched.
inline const QString ClearCacheFlag = QStringLiteral("1");
inline const QString ReplaceFlag = QStringLiteral("2");
inline const QString PlainFlag = QStringLiteral("0");

// A file arrives under its path followed by this, and takes its own name
// only once it is whole.
inline const QString DownloadTempSuffix = QStringLiteral("_mipo");

// The list's fields are separated by "," and taken three by three. With F
// fields the list holds round((F - 3) / 3) + 1 triples, so complete triples
// are read whole with or without one trailing ",", an empty text holds none,
// and a last triple cut short gets empty fields for what it lacks.
QList<DownloadTriple> ReadDownloadList(const QString& list);

// The number of triples that F fields give.
qsizetype TripleCount(qsizetype fields);

// The text holds nothing but spaces (or nothing at all).
bool IsBlank(const QString& text);

} // namespace mipo::web
