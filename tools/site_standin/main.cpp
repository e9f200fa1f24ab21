// The stand-in for the maker's web server that the tests (and a curious
// user) run the program against:
//
//   site_standin --root DIR [--log FILE] [--port N] [--reply SERVICE=TEXTFILE ...]
//
// Listens on 127.0.0.1 (port 0 picks a free one) and prints "port N" as its
// first line. Serves DIR's files by path (GET, HEAD and POST answer with the
// file's bytes as stored) and these built-in answers, N and M byte counts:
//
//   /_/reply?status=N[&location=L][&type=T][&file=P][&store=0][&delay=MS]
//         status N (default 200) with a Location header L when given, the
//         content type T (default text/html) and the file P of DIR as body
//         (a short text without it); with store=0 the client is told to
//         keep nothing of it (Cache-Control: no-store); with delay, only
//         MS milliseconds after the request was read
//   /_/stall                          reads the request and never answers
//   /_/stall/MS/...                   the same for any path below, but closes
//                                     the connection after MS milliseconds
//                                     (a site root there makes every service
//                                     stall)
//   /_/close/...                      reads the request and closes the
//                                     connection without a word, for any path
//                                     below (a site root that takes every
//                                     request and leaves it unanswered)
//   any path, while DIR holds a file "_closing": the same as /_/close/
//                                     (the whole site leaves every request
//                                     unanswered, switched on and off while
//                                     it runs)
//   any path, while DIR holds a file "_stalling": the same as /_/stall
//                                     (the whole site takes every request and
//                                     never answers it)
//   any path, while DIR holds a file "_status" that holds a status N:
//                                     status N with its short text, as a site
//                                     in trouble (or a proxy in front of it)
//                                     answers everything
//   /_/loop[?...]                     a redirect to itself, without end
//   /_/cut?length=N&send=M[&hold=1]   announces N bytes, sends M and closes
//                                     (with hold=1 keeps the connection open
//                                     and silent instead)
//   /_/chunked?bytes=N                N bytes in chunks, no length announced
//   /_/generate?bytes=N               N bytes with their length, made while
//                                     sending (byte i is i % 251), of any size
//
// --reply writes a service page into DIR before serving: SERVICE is parse,
// version or list, TEXTFILE the plain reply text in UTF-8, enciphered with
// that service's key. Each request is logged to FILE as one line (see
// SiteServer::log). SIGTERM stops the server, and so does the end of the
// process that started it.
#include "site_standin/ServicePage.h"
#include "site_standin/SiteServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: site_standin --root DIR [--log FILE] [--port N] [--reply parse|version|list=TEXTFILE ...]\n");
    return 2;
}

bool writeReply(const QString& root, const QString& spec)
{
    const qsizetype eq = spec.indexOf(QLatin1Char('='));
    const QString name = spec.left(eq);
    mipo::web::Service service;
    if (name == QLatin1String("parse"))
        service = mipo::web::Service::ParseRules;
    else if (name == QLatin1String("version"))
        service = mipo::web::Service::Version;
    else if (name == QLatin1String("list"))
        service = mipo::web::Service::PlayList;
    else
        return false;
    QFile text(spec.mid(eq + 1));
    if (eq < 0 || !text.open(QIODevice::ReadOnly))
        return false;
    const QString path = root + mipo::web::serviceInfo(service).path;
    QDir().mkpath(QFileInfo(path).path());
    QFile page(path);
    if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return page.write(mipo::site::ServicePage(service, QString::fromUtf8(text.readAll()))) >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Die with the process that started us, and do not outlive it if it is
    // already gone.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        return 1;

    QCoreApplication app(argc, argv);
    QString root, logPath;
    quint16 port = 0;
    QStringList replies;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size())
            return usage();
        if (a == QLatin1String("--root"))
            root = args[++i];
        else if (a == QLatin1String("--log"))
            logPath = args[++i];
        else if (a == QLatin1String("--port"))
            port = static_cast<quint16>(args[++i].toUInt());
        else if (a == QLatin1String("--reply"))
            replies << args[++i];
        else
            return usage();
    }
    if (root.isEmpty() || !QDir(root).exists())
        return usage();
    for (const QString& reply : replies) {
        if (!writeReply(root, reply)) {
            std::fprintf(stderr, "site_standin: cannot write the reply %s\n", qPrintable(reply));
            return 1;
        }
    }

    mipo::site::SiteServer server(root, logPath);
    if (!server.listen(port)) {
        std::fprintf(stderr, "site_standin: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::printf("port %u\n", static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    return app.exec();
}
