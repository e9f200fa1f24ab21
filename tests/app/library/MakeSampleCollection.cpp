// Writes the sample collection into the built program's "mip" folder, so a
// program started from a fresh build shows a collection on its offline page.
// It never fails the build: without the collection the library is only empty.
#include "SampleCollection.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

int writeSample(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s target.mip [number of items]\n", argv[0]);
        return 0;
    }
    QTemporaryDir work;
    const int items = argc == 3 ? std::atoi(argv[2]) : 3;
    const mipo::fixtures::SampleCollection sample =
        mipo::fixtures::SampleCollection::write(QString::fromLocal8Bit(argv[1]), work.path(), items);
    if (!sample.ok)
        std::fprintf(stderr, "sample collection not written: %s\n", qPrintable(sample.message));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A private runtime folder keeps Qt from warning in the build's output.
    char runtime[] = "/tmp/mipo-sample-XXXXXX";
    const bool ownRuntime = !std::getenv("XDG_RUNTIME_DIR") && mkdtemp(runtime);
    if (ownRuntime)
        setenv("XDG_RUNTIME_DIR", runtime, 1);
    const int status = writeSample(argc, argv);
    if (ownRuntime)
        rmdir(runtime);
    return status;
}
