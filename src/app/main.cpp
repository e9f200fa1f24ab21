// The program: the main window is the start-up object and runs the wait loop itself.
#include "app/player/PlayerHost.h"
#include "app/window/Skin.h"
#include "app/window/StartFile.h"
#include "app/window/frmMain.h"
#include "app/window/frmMainServices.h"
#include "platform/MessageBox.h"
#include "platform/OwnEnvironment.h"
#include "platform/RunFolder.h"
#include "platform/media/MediaFramework.h"
#include "platform/media/QuietConsole.h"
#include "platform/media/WebEngine.h"
#include "platform/gui/ProgramLook.h"
#include "platform/gui/QtMessageBoxes.h"
#include "platform/gui/QtTranslations.h"
#include "platform/gui/ShutDown.h"
#include "platform/media/RealFlashControlFactory.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// SIGTERM and SIGINT close the window the ordinary way, unload steps and all,
// after closing whatever box or dialog is open.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

void closeOnSignals(mipo::app::frmMain& window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char c;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &c, 1);
        mipo::platform::ShutDown::request(&window);
    });
    struct sigaction sa { };
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // A start that shows a game or a page loads the web engine before the
    // application, as a program linked with it would; a video start leaves
    // it to the first game or page (the application object drops Qt's own
    // options, which name no start file).
    QStringList rawArgs;
    for (int i = 1; i < argc; ++i)
        rawArgs << QString::fromLocal8Bit(argv[i]);
    const bool engineFirst =
        !mipo::app::PlayerHost::startsWithVideo(mipo::app::StartFile::fromCommandLine(rawArgs.join(QLatin1Char(' '))));
    // Every variable the program sets for itself, in one step before any
    // thread starts. The programs this one starts (the browser, the updater)
    // get the environment taken before it, not the switches meant for the
    // web engine and the toolkit of this process.
    mipo::platform::setOwnEnvironment(engineFirst);
    mipo::platform::quietConsole();
    if (engineFirst)
        mipo::platform::WebEngine::loadBeforeApplication();
    else
        mipo::platform::MediaFramework::startEarly();

    QApplication app(argc, argv);
    mipo::platform::useProgramLook(mipo::app::Skin::programIcon());
    mipo::platform::useChineseLocale(app);
    mipo::platform::MessageBoxes::install(std::make_unique<mipo::platform::QtMessageBoxes>());

    // The whole command line after the program's name, as one text.
    QStringList args = QApplication::arguments();
    args.removeFirst();
    // The start file's player starts loading now, while the window is built.
    mipo::app::PlayerHost::startEarly(mipo::app::StartFile::fromCommandLine(args.join(QLatin1Char(' '))));
    // This run's own folder for extracted items, made before the window and
    // removed after it: on return from the wait loop (a closed window, also
    // through SIGTERM or SIGINT) by its destructor, and before the process
    // ends at once from the close button or a failed start.
    mipo::platform::RunFolder runFolder;
    if (!runFolder.isValid())
        qCritical("no folder for extracted items: %s", qUtf8Printable(runFolder.errorText()));
    runFolder.makeCurrent();

    mipo::app::frmMainServices services = mipo::app::frmMainServices::real(args.join(QLatin1Char(' ')));
    services.flash = std::make_shared<mipo::platform::RealFlashControlFactory>();
    services.endProcess = [&runFolder, end = std::move(services.endProcess)](int code) {
        runFolder.remove();
        end(code);
    };

    mipo::app::frmMain window(std::move(services));
    closeOnSignals(window);
    window.Form_Load();
    return 0;
}
