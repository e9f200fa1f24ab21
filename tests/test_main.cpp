#include "platform/OwnEnvironment.h"
#include "support/RuntimeDir.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // gtest_discover_tests runs every test binary at build time without the
    // test's environment, so the binary must keep itself off any display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    usePrivateRuntimeDir();
    usePrivateCacheDir();
    usePrivateConfigDir();
    // What the program sets for itself before any thread, with the web
    // engine coming after the application as it does in the tests.
    mipo::platform::setOwnEnvironment(false);
    testing::InitGoogleTest(&argc, argv);
    // The web engine wants shared GL contexts decided before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
