#pragma once

#include <QWidget>
#include <gtest/gtest.h>

// A widget of the window by its object name, as the user knows the parts of
// the window; a missing one fails the test.
template <class T = QWidget> T* part(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << "no " << name;
    return found;
}
