// One running program's part in the two-runs test: makes its run folder the
// way main() does, then plays items of one collection on command.
// Usage: item_play_driver <collection>
// Prints "folder <path>" once; then for each input line "play <n>" prints
// "<status> <reused> <hex of the played file's bytes>".
#include "collections/ItemCacheKeys.h"
#include "collections/MipReaders.h"
#include "platform/RunFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <iostream>
#include <string>

using namespace mipo;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString mip = QFile::decodeName(argv[1]);
    platform::RunFolder runFolder;
    runFolder.makeCurrent();
    std::printf("folder %s\n", qUtf8Printable(runFolder.path()));
    std::fflush(stdout);

    collections::ItemCacheKeys cache;
    std::string line;
    while (std::getline(std::cin, line)) {
        int item = 0;
        if (std::sscanf(line.c_str(), "play %d", &item) != 1)
            return 2;
        const collections::MipItemPlay play = collections::PlayMipItem(mip, item, cache, platform::RunFolder::current());
        QFile played(play.extractedFile);
        const QByteArray bytes = played.open(QIODevice::ReadOnly) ? played.readAll() : QByteArray();
        std::printf("%d %d %s\n", static_cast<int>(play.status), play.reused ? 1 : 0, bytes.toHex().constData());
        std::fflush(stdout);
    }
    return 0;
}
