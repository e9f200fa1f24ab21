#pragma once

#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <linux/capability.h>
#include <optional>
#include <signal.h>
#include <sys/prctl.h>
#include <utility>
#include <vector>

// The real program, started from a private copy in `home`, which is then its
// program folder, its home and the root of its registry, settings and
// temporary folder, so that nothing of the user's is touched. Headless unless
// given an X display; offline unless told; MIPO_TRACE on. Killed if still
// running at the end. Tests that use it define MIPO_BINARY_DIR (mipo_add_test does).
class RealProgram {
public:
    struct Options {
        QString home;
        QString tmp;     // the temporary folder; home/tmp when empty
        QString display; // an X display; none: offscreen
        bool online = false;
        // Set last, over what the above sets; a variable without a value is
        // removed (MIPO_SITE_ROOT removed: the program's own site root).
        std::vector<std::pair<QString, std::optional<QString>>> environment = {};
        QStringList arguments = {}; // the command line after the program's name (a start file)
        // The program is refused what the files' modes refuse, also when the
        // tests run as root (as on the build machines).
        bool modesApply = false;
    };

    explicit RealProgram(const Options& options)
    {
        const QString exe = options.home + QStringLiteral("/mipoview");
        QDir().mkpath(options.home);
        if (!QFile::exists(exe))
            QFile::copy(QStringLiteral(MIPO_BINARY_DIR "/src/app/mipoview"), exe);
        const QString tmp = options.tmp.isEmpty() ? options.home + QStringLiteral("/tmp") : options.tmp;
        QDir().mkpath(tmp);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MIPO_TRACE"), QStringLiteral("1"));
        env.insert(QStringLiteral("MIPO_NET_STATE"), options.online ? QStringLiteral("1") : QStringLiteral("0"));
        env.insert(QStringLiteral("MIPO_SITE_ROOT"), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("MIPO_REGISTRY"), options.home + QStringLiteral("/registry"));
        env.insert(QStringLiteral("HOME"), options.home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), options.home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), options.home + QStringLiteral("/data"));
        env.insert(QStringLiteral("TMPDIR"), tmp);
        if (options.display.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.remove(QStringLiteral("DISPLAY"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), options.display);
        }
        for (const auto& [name, value] : options.environment) {
            if (value)
                env.insert(name, *value);
            else
                env.remove(name);
        }
        process.setProcessEnvironment(env);
        if (options.modesApply) {
            // Root reads and searches past any mode by these two powers; out
            // of the bounding set, the program it starts has neither.
            process.setChildProcessModifier([] {
                ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
                ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
            });
        }
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(exe, options.arguments);
    }

    ~RealProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    RealProgram(const RealProgram&) = delete;
    RealProgram& operator=(const RealProgram&) = delete;

    // The milestones the program traced on stderr so far, without the "mipoview: " prefix.
    QStringList trace()
    {
        err += QString::fromUtf8(process.readAllStandardError());
        QStringList lines;
        for (const QString& l : err.split(QLatin1Char('\n')))
            if (l.startsWith(QLatin1String("mipoview: ")))
                lines << l.mid(10);
        return lines;
    }

    // Waits until a traced milestone starts with `start` ("page " for any
    // page); false when the program ended or `ms` passed first.
    bool waitFor(const QString& start, int ms)
    {
        bool traced = false;
        waitUntil(
            [&] {
                for (const QString& line : trace())
                    traced = traced || line.startsWith(start);
                return traced || process.state() == QProcess::NotRunning;
            },
            ms);
        return traced;
    }

    // Sends the signal and waits for the program to end.
    bool endBy(int signal, int ms = 20000)
    {
        ::kill(static_cast<pid_t>(process.processId()), signal);
        const bool ended = process.waitForFinished(ms);
        trace();
        return ended;
    }

    QProcess process;
    QString err; // everything the program wrote on stderr
};
