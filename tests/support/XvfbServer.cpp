#include "support/XvfbServer.h"

#include <csignal>
#include <sys/prctl.h>

XvfbServer::XvfbServer(const QString& screen)
{
    previousDisplay_ = qgetenv("DISPLAY");
    hadDisplay_ = qEnvironmentVariableIsSet("DISPLAY");
    // A test that dies before its destructor runs takes the server with it.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -displayfd picks a free number and writes it to our pipe. -noreset:
    // by default the server resets whenever its last client disconnects, and
    // a client that connects meanwhile (the next test sharing the server) is
    // refused or cut off, and its grabs are lost.
    process_.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"), screen,
                    QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!process_.waitForStarted(5000))
        return;
    QByteArray out;
    while (!out.contains('\n') && process_.waitForReadyRead(10000))
        out += process_.readAllStandardOutput();
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok)
        return;
    display_ = QStringLiteral(":%1").arg(number);
    qputenv("DISPLAY", display_.toUtf8());
}

XvfbServer::~XvfbServer()
{
    if (hadDisplay_)
        qputenv("DISPLAY", previousDisplay_);
    else
        qunsetenv("DISPLAY");
    process_.terminate();
    process_.waitForFinished(5000);
}
