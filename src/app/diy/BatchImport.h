#pragma once

#include <QString>
#include <QStringList>

namespace mipo::app::BatchImport {

// The batch import of the DIY page: one chosen movie file may bring in the
// other files of its folder with its extension, all of them or only its
// numbered series ("show_01.flv", "show_02.flv"), which then names the album.

// The extension the folder is listed by: the chosen name's last one
// ("tank.demo.swf" lists "swf"); empty for a name without "." (imported alone).
QString listingExtension(const QString& fileName);

// The names (without folder) of the regular files of folder with that
// extension, letter case ignored, hidden files left out, sorted by name
// without regard to letter case.
QStringList listFolder(const QString& folder, const QString& extension);

// The series test on an item name: the text after its last "_" (the whole
// name without "_") reads as a number. show_ep_01 and 2010 are numbered,
// show_final is not.
bool isNumbered(const QString& baseName);
// The text before the first "_" (the whole name without "_").
QString prefixOf(const QString& baseName);
// The album a series names: the item name before its last "_", unchanged
// without "_" (show_1 and show_001 give show).
QString albumNameOf(const QString& itemName);

// What "load them all" takes from the listing for the chosen base name: a
// numbered name takes the names beginning with its prefix (letter case
// counts) and names the album after the last of them; any other name takes
// the whole listing and leaves the album name alone.
struct AllFiles {
    QStringList names;
    bool namesAlbum = false;
    QString albumName;
};
AllFiles takeAll(const QString& baseName, const QStringList& listing);

} // namespace mipo::app::BatchImport
