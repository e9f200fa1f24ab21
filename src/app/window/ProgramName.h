#pragma once

#include <QString>

namespace mipo::app {

// The program must be started under one of its two names, letter case included.
class ProgramName {
public:
    static bool accepted(const QString& nameWithoutExtension);
    // Shown when it is not.
    static QString wrongNameMessage();
};

} // namespace mipo::app
