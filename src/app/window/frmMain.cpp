// Start-up, first activation, connection poll, wait loop and unload.
#include "app/window/frmMain.h"

#include "app/collection/CollectionPanel.h"
#include "app/diy/DiyPage.h"
#include "app/download/DownloadToolsPage.h"
#include "app/download/frmDnLoad.h"
#include "app/library/LibraryPanel.h"
#include "app/library/LoadList.h"
#include "app/online/OnlinePages.h"
#include "app/player/PlayerHost.h"
#include "app/settings/AppSettings.h"
#include "app/settings/KeptFiles.h"
#include "app/settings/SettingsPage.h"
#include "app/join/frmJoinFlv.h"
#include "app/window/ProgramName.h"
#include "app/window/SkinButton.h"
#include "app/window/StartFile.h"
#include "platform/AppPaths.h"
#include "platform/BackgroundJob.h"
#include "platform/MessageBox.h"
#include "platform/NetState.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/SiteRoot.h"
#include "platform/Trace.h"
#include "platform/Twips.h"
#include "platform/WrittenFile.h"
#include "platform/gui/HotKeyQueue.h"
#include "platform/gui/X11Windows.h"
#include "platform/media/WebPane.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mipo::app {

frmMain::frmMain(frmMainServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , services_(std::move(services))
    , settings_(std::make_unique<AppSettings>())
    , versionJob_(std::make_unique<platform::BackgroundJob>())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(platform::applicationTitle());
    setFixedSize(platform::px(14415), platform::px(9080));

    auto timer = [this](const char* name, int interval, bool once) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(interval);
        t->setSingleShot(once);
        return t;
    };
    Timer1 = timer("Timer1", kConnectionPollMs, false);
    // To the millisecond, as the web panes' waits are: the poll that finds
    // the connection there and a pane's own try of the page it loads again,
    // due together, come as one request.
    Timer1->setTimerType(Qt::PreciseTimer);
    TimerShow = timer("TimerShow", 10, false);
    TimerUpdate = timer("TimerUpdate", 100, true);
    connect(Timer1, &QTimer::timeout, this, &frmMain::CheckOnline);
    connect(TimerShow, &QTimer::timeout, this, &frmMain::TimerShow_Timer);
    connect(TimerUpdate, &QTimer::timeout, this, &frmMain::TimerUpdate_Timer);

    buildChrome();
    buildPages();
    connect(settingsPage_, &SettingsPage::captionChanged, qorCaption, &QLabel::setText);
    connect(settingsPage_, &SettingsPage::bossKeySaved, this, &QWidget::show);
    wireOfflineParts();
}

frmMain::~frmMain()
{
    // The parts keep a reference to the settings object, a member: they go first.
    const QObjectList parts = children();
    qDeleteAll(parts);
}

void frmMain::Form_Load()
{
    startUp();
    BossKeyLoop();
}

void frmMain::startUp()
{
    // Nothing playing, nothing chosen, no project, downloads idle; the
    // return button's black corners become holes.
    player_->resetForStartUp();
    diy_->resetForStartUp();
    qorFirst = false;
    settings_->setDownBusy(false);
    settings_->setOldDownBusy(false);
    qorStartFile = false;
    diy_->raise();

    // The player frame, not the album panel, fills the offline page at first.
    showAlbumPanel(false);

    // Temporary names and the cipher's noise digits draw from this.
    platform::Random::seedFromClock();

    // The player movie and the first Flash control.
    player_->startUpPlayer();

    startFile = StartFile::fromCommandLine(services_.commandLine);

    collection_->qorListCSH(0);
    qorKK = 6;
    qorInitBJ();

    // The boss-key set-up below decides the caption's final form.
    qorTitle = lblLocalVersion->text() + QStringLiteral(" —— ") + platform::SiteAddress();
    qorCaption->setText(qorTitle);
    settingsPage_->setPlainTitle(qorTitle);

    settings_->setNetOnline(platform::GetNetState());
    if (settings_->netOnline())
        onlineSetUp();
    else
        offlineSetUp();

    settings_->loadFolders(platform::Registry::current());
    settingsPage_->startUpBossKey();

    // Showing the window raises its first activation. It opens in the
    // middle of the screen, as the return from full screen puts it back.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    show();
    platform::trace(QStringLiteral("window shown"));
    Form_Activate();
}

void frmMain::onlineSetUp()
{
    Timer1->stop();
    online_->onlineSetUp(!startFile.isEmpty());
}

void frmMain::offlineSetUp()
{
    online_->offlineSetUp();
    download_->blankPanes();
    if (!Timer1->isActive())
        Timer1->start(kConnectionPollMs);
}

void frmMain::Form_Activate()
{
    if (qorFirst || activating_)
        return;
    activating_ = true;
    qorUpdate = false;

    // A collection is only listed, not opened; one the reader refuses is
    // said once the window has settled on its page, not left to a blank page.
    StartFile::Refusal collectionFailure;
    switch (StartFile::kind(startFile)) {
    case StartFile::Kind::Collection:
        qorStartFile = true;
        collectionFailure = StartFile::collectionFailure(startFile);
        startFilePlayable = collectionFailure.message.isEmpty();
        if (!startFilePlayable)
            platform::trace(QStringLiteral("collection not played: %1: %2").arg(startFile, collectionFailure.cause));
        imgTools_Click(1);
        break;
    case StartFile::Kind::Media:
        // Listed once it plays (the player's first frame), not before.
        qorStartFile = true;
        imgTools_Click(1);
        player_->GotADrop(startFile, QString(), this);
        break;
    case StartFile::Kind::None: break;
    }

    if (!ProgramName::accepted(platform::AppPaths::executableName())) {
        platform::msgBox(this, ProgramName::wrongNameMessage());
        close();
        endProcess(1);
        activating_ = false;
        return;
    }

    const QString updater = platform::AppPaths::programPath(QStringLiteral("\\update\\zizazoreZizova.exe"));
    if (IsFileLocked(updater))
        appExit(QStringLiteral("derever升级程序"));

    if (settings_->netOnline())
        checkVersion(false);
    else
        imgTools_Click(1);

    qorFirst = true;
    activating_ = false;
    for (int i = 0; i < int(imgTools.size()); ++i) {
        if (!imgTools[i]->isHidden())
            platform::trace(QStringLiteral("page ") + PageNames.value(i));
    }
    if (!collectionFailure.message.isEmpty())
        platform::msgBox(this, collectionFailure.message, platform::MsgButtons::Ok, platform::MsgIcon::Critical);
    sayUnkeptFiles();
}

void frmMain::sayUnkeptFiles()
{
    // Said once, now the window shows: the writes that fail later fail
    // quietly, or in the box of the command that asked for them.
    const QString download = settings_->folderPath(FolderSettings::XZML);
    const platform::Registry& registry = platform::Registry::current();
    // A settings file that holds no settings to take is left as it is: the
    // program runs without them (the folders as designed, no boss key) and
    // writes nothing over it.
    const QString unread = registry.readProblem();
    const QList<KeptFiles::Place> places{
        {QStringLiteral("设置文件"), registry.fileName(),
         unread.isEmpty() ? QStringLiteral("更改的设置不会被保存")
                          : QStringLiteral("设置文件中的设置不会被使用，更改的设置不会被保存"),
         unread},
        {QStringLiteral("加载列表"), download.trimmed().isEmpty() ? QString() : LoadList::inFolder(download).path(),
         QStringLiteral("加载的文件不会被记住")},
    };
    for (const QString& cause : KeptFiles::unkeptCauses(places))
        platform::trace(QStringLiteral("nothing kept: %1").arg(cause));
    if (const platform::NamedText message = KeptFiles::unkeptMessage(places); !message.text().isEmpty())
        platform::msgBox(this, message, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
}

void frmMain::CheckOnline()
{
    settings_->setNetOnline(platform::GetNetState());
    if (settings_->netOnline()) {
        Timer1->stop();
        online_->connectionBack();
    } else if (!Timer1->isActive() || Timer1->interval() != kConnectionPollMs) {
        Timer1->start(kConnectionPollMs);
    }
}

void frmMain::BossKeyLoop()
{
    platform::HotKeyQueue::waitLoopRunsHere(this);
    while (!AppClosing) {
        platform::waitForEvents();
        if (platform::HotKeyQueue::takeOne(this)) {
            bossKeyShowWindow(BossKeyShow);
            BossKeyShow = !BossKeyShow;
        }
        platform::processPendingEvents();
    }
}

void frmMain::bossKeyShowWindow(bool shown)
{
    if (!shown) {
        hide();
        return;
    }
    // Back as the user left it before minimising, in front of everything: a
    // window still marked minimised would be mapped iconified again and
    // never appear.
    if (windowHandle())
        platform::showNextTimeNormal(winId());
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void frmMain::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    stopNetworkWork();
    player_->removeFlashPlayer();
    download_->stopClipboardWatch();
    // A logged-in user is logged out, the end waiting a moment at most for
    // the site; only by an engine already running: starting the engine for
    // it would hold the end of the program, and offline the page cannot
    // arrive anyway.
    if (settings_->netOnline() && services_.webPanes->engineRunning())
        online_->logOut();
    player_->restoreDesktop();
    AppClosing = true;
    settingsPage_->releaseBossKey();
    platform::trace(QStringLiteral("unloaded"));
}

void frmMain::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

bool frmMain::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && isVisible())
        Form_Activate();
    return QWidget::event(event);
}

void frmMain::imgClose_Click()
{
    // Ends at once, without the unload steps, but gives back what other
    // programs share (the hot key and a desktop left as it was found) and
    // leaves no partial download behind.
    stopNetworkWork();
    settingsPage_->releaseBossKey();
    player_->restoreDesktop();
    endProcess(0);
}

void frmMain::stopNetworkWork()
{
    // Nothing on its way arrives after this, and the process does not wait
    // for the network to end: a transfer stops at once and its partial file
    // goes, and what was queued is dropped.
    versionJob_->stopAndWait();
    download_->stopNetworkWork();
    if (dnLoad_)
        dnLoad_->stopDownloads();
}

void frmMain::appExit(const QString& formName)
{
    if (services_.closeWindowByTitle)
        services_.closeWindowByTitle(formName);
}

bool frmMain::IsFileLocked(const QString& path)
{
    // Only a regular file (or one its link leads to) is a program that may
    // run: a missing file holds no lock, and a FIFO or a device in its place
    // is neither opened nor a program.
    const platform::WriteTarget target = platform::writeTarget(path);
    if (!target.exists)
        return false;
    const QByteArray name = QFile::encodeName(target.path);
    // A running program's file cannot be opened for writing (ETXTBSY).
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return true;
    struct stat st { };
    const bool locked = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

void frmMain::GotADrop(const QString& files, const QString& titles, QWidget* window)
{
    player_->GotADrop(files, titles, window);
}

void frmMain::endProcess(int code)
{
    if (services_.endProcess)
        services_.endProcess(code);
    else
        ::_exit(code);
}

} // namespace mipo::app
