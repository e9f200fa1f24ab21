#pragma once

#include <QList>
#include <QString>

namespace mipo::app {

// One row of the offline library: a type separator or a file. A file row
// keeps its name and full path apart so that nothing has to be parsed back
// out of the text the list shows.
struct LibraryRow {
    QString text;     // what the list shows
    int picture = -1; // image number: 1 .mip, 2 .flv, 3 .swf, -1 none
    bool separator = false;
    QString name; // file rows: display name
    QString path; // file rows: full path

    // "name  位置：path", the text a file row carries as its data.
    QString itemData() const;
};

// The marker that separates an entry's name from its path in LibraryItemData.
inline const QString kLocationMark = QStringLiteral("  位置：");

// The three kinds of file the library lists, in the order it lists them.
struct MediaType {
    QString extension;     // ".mip"
    QString separatorText; // "MIP文件"
    int picture;
};
const QList<MediaType>& mediaTypes();
// The image number for a path by its last four characters, letter case ignored; -1 for none.
int pictureForPath(const QString& path);
// True when the path ends in .mip, .flv or .swf, letter case ignored.
bool isLibraryFile(const QString& path);

} // namespace mipo::app
