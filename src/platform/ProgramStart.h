#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace mipo::platform {

// The environment the program was started with, before it added anything
// for its own processes (the web engine's switches, the allocator's
// threshold, the graphics and runtime-folder fallbacks). Taken at the first
// call, which setOwnEnvironment makes before it changes anything.
const QProcessEnvironment& StartEnvironment();

// Starts another program (the browser, the updater) on its own: not waited
// for and not ended with this one, in the environment of StartEnvironment(),
// so that it runs as if the user had started it. workFolder empty: this
// program's current folder. True once the program runs.
bool StartProgram(const QString& program, const QStringList& arguments, const QString& workFolder = {});

} // namespace mipo::platform
