/*
 * Chooses the files one batch import brings in. It works out the listing extension from the chosen
 * name and reads the folder with POSIX calls. It keeps regular files with that suffix and sorts
 * them. takeAll then narrows the listing to a numbered series through isNumbered and prefixOf, and
 * names the album with albumNameOf.
 */
#include "app/diy/BatchImport.h"

#include "app/diy/ItemLists.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace mipo::app::BatchImport {

QString listingExtension(const QString& fileName)
{
    // Both separators are tried. lastIndexOf gives -1 when there is none, so +1 keeps the whole
    // name.
    const QString name =
        fileName.mid(std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\'))) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name ending in "." also gives an empty extension.
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QStringList listFolder(const QString& folder, const QString& extension)
{
    QStringList names;
    const QByteArray encoded = QFile::encodeName(folder);
    // The unique_ptr closes the directory on every return, including the early ones.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(encoded.constData()), ::closedir);
    if (!dir)
        return names;
    const QString suffix = QLatin1Char('.') + extension;
    while (const dirent* entry = ::readdir(dir.get())) {
        // Skips "." and "..", as well as any dot file.
        if (entry->d_name[0] == '.')
            continue; // hidden, and the folder's own entries
        const QString name = QFile::decodeName(entry->d_name);
        if (!name.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        bool regular = entry->d_type == DT_REG;
        // Some file systems report no type, and links are followed by fstatat with flags 0, so a
        // link to a regular file counts as one.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st { };
            regular = ::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular)
            names << name;
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names equal but for case fall back to an exact comparison, so the order is fixed:
        // "A.flv" comes before "a.flv".
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

bool isNumbered(const QString& baseName)
{
    // Digits with an optional sign, decimal point or exponent, spaces around allowed.
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    // section(-1) is the text after the last "_": "show_ep_01" tests "01", and "2010" tests
    // itself.
    return number.match(baseName.section(QLatin1Char('_'), -1)).hasMatch();
}

QString prefixOf(const QString& baseName)
{
    return baseName.section(QLatin1Char('_'), 0, 0);
}

QString albumNameOf(const QString& itemName)
{
    const qsizetype underscore = itemName.lastIndexOf(QLatin1Char('_'));
    return underscore < 0 ? itemName : itemName.left(underscore);
}

AllFiles takeAll(const QString& baseName, const QStringList& listing)
{
    AllFiles all;
    if (!isNumbered(baseName)) {
        all.names = listing;
        return all;
    }
    const QString prefix = prefixOf(baseName);
    for (const QString& name : listing) {
        // A plain, case-sensitive prefix test: prefix "show" also takes "showcase.flv".
        if (!name.startsWith(prefix))
            continue;
        all.names << name;
        all.namesAlbum = true;
        // Overwritten for each match, so the last name in the sorted listing gives the album name.
        all.albumName = albumNameOf(ItemLists::itemNameOfFile(name));
    }
    return all;
}

} // namespace mipo::app::BatchImport
