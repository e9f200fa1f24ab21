// Makes a run folder, prints its path and keeps it until standard input
// ends: a live run in another process for the tests, or a dead one when the
// test kills it.
#include "platform/RunFolder.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const mipo::platform::RunFolder folder;
    std::printf("%s\n", qUtf8Printable(folder.path()));
    std::fflush(stdout);
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) { }
    return folder.isValid() ? 0 : 1;
}
