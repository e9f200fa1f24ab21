// A collection writer that dies part-way: writes a collection of two items
// from the files given and kills itself with SIGKILL once the first item is
// in the file, as a power cut or a kill would stop it.
// Usage: collection_write_driver unnamed|named <target> <item> <item>
#include "collections/CollectionWriter.h"
#include "collections/ItemEntry.h"
#include "platform/WrittenFile.h"

#include <QCoreApplication>
#include <QFile>
#include <csignal>
#include <cstring>

using namespace mipo::collections;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    mipo::platform::ReplacingFile::setNamedOnly(std::strcmp(argv[1], "named") == 0);
    AlbumInfo project;
    project.name = QStringLiteral("半途");
    for (int i = 3; i < 5; ++i)
        project.items << ItemEntry{QStringLiteral("单曲"), QFile::decodeName(argv[i]), {}, {}}.join();
    // The last steps: the first item copied, the second copied, the end.
    const int firstItemWritten = CollectionWriter::progressMaximum(2) - 2;
    CollectionWriter::Write(project, QFile::decodeName(argv[2]), [&](int value, int) {
        if (value == firstItemWritten)
            std::raise(SIGKILL);
    });
    return 3; // not reached
}
