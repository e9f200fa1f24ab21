/*
 * Starts detached programs in the environment captured at first use, unchanged by what the program
 * adds later.
 */
#include "platform/ProgramStart.h"

#include <QProcess>

namespace mipo::platform {

const QProcessEnvironment& StartEnvironment()
{
    // A function-local static, filled once at the first call.
    static const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return environment;
}

bool StartProgram(const QString& program, const QStringList& arguments, const QString& workFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workFolder);
    process.setProcessEnvironment(StartEnvironment());
    // The process keeps running after this QProcess object goes.
    return process.startDetached();
}

} // namespace mipo::platform
