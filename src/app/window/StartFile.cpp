/*
 * Takes the start file from the command line and sorts it by its extension; collectionFailure
 * tries the collection reader to learn whether the reader would refuse the file.
 */
#include "app/window/StartFile.h"

#include "collections/CollectionFile.h"

namespace mipo::app {

QString StartFile::fromCommandLine(const QString& commandLine)
{
    if (commandLine.isEmpty())
        return {};
    QString text = commandLine;
    // Quotes anywhere are stripped, so "a b.mip" in quotes becomes a b.mip.
    text.remove(QLatin1Char('"'));
    const QString tail = text.right(4).toLower();
    if (tail == QLatin1String(".swf") || tail == QLatin1String(".flv") || tail == QLatin1String(".mip"))
        return text;
    return {};
}

StartFile::Refusal StartFile::collectionFailure(const QString& startFile)
{
    collections::CollectionFile file;
    // A successful open means no refusal.
    if (file.open(startFile))
        return {};
    return {file.errorText(), collections::CollectionFile::causeText(file.failure())};
}

StartFile::Kind StartFile::kind(const QString& startFile)
{
    // right(4) of a shorter string is the whole string, so a name like "ab" gives None.
    const QString tail = startFile.right(4).toLower();
    if (tail == QLatin1String(".mip"))
        return Kind::Collection;
    if (tail == QLatin1String(".flv") || tail == QLatin1String(".swf"))
        return Kind::Media;
    return Kind::None;
}

} // namespace mipo::app
