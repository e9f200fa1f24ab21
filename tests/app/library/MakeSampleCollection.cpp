// Writes the sample collection into the built program's "mip" folder, so a
// program started from a fresh build shows a collection on its offline page.
// It never fails the build: without the collection the library is only empty.
#include "SampleCollection.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s target.mip\n", argv[0]);
        return 0;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir work;
    const mipo::fixtures::SampleCollection sample = mipo::fixtures::SampleCollection::write(target, work.path());
    if (!sample.ok)
        std::fprintf(stderr, "sample collection not written: %s\n", qPrintable(sample.message));
    return 0;
}
