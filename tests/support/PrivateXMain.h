#pragma once

// The body of main() for a test program that needs a real X server: the
// tests run against a private Xvfb started before the application connects.
#include "platform/OwnEnvironment.h"
#include "support/RuntimeDir.h"
#include "support/XvfbServer.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

inline int runTestsOnPrivateX(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    usePrivateRuntimeDir();
    usePrivateCacheDir();
    usePrivateConfigDir();
    // What the program sets for itself before any thread.
    mipo::platform::setOwnEnvironment(false);
    // Listing the tests (as the build does) needs no X server; running them
    // needs a private one, started before the application connects.
    std::unique_ptr<XvfbServer> server;
    if (testing::GTEST_FLAG(list_tests)) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else {
        unsetenv("WAYLAND_DISPLAY");
        server = std::make_unique<XvfbServer>();
        if (!server->running()) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    // The web engine wants shared GL contexts decided before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
