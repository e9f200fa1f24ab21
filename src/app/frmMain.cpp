// Start-up, first activation, connection poll, wait loop and unload.
#include "app/frmMain.h"

#include "app/FolderSettings.h"
#include "app/ProgramName.h"
#include "app/ShapeMe.h"
#include "app/Skin.h"
#include "app/SkinButton.h"
#include "app/StartFile.h"
#include "platform/AppPaths.h"
#include "platform/MessageBox.h"
#include "platform/NetState.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/SiteRoot.h"
#include "platform/gui/HotKeyQueue.h"
#include "platform/media/WebPane.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace mipo::app {

bool AppGlobals::NetOnline = false;
bool AppGlobals::DownBusy = false;
bool AppGlobals::OldDownBusy = false;

namespace {

const QString kTreePage = QStringLiteral("/zodirezo/mipotree.htm");
const QString kLogoutPage = QStringLiteral("/user/mmlogout.asp");
const QString kBlank = QStringLiteral("about:blank");

// MIPO_TRACE=1 reports the window's milestones on stderr, for tests that
// drive the real program and for start-up timing.
void trace(const QString& what)
{
    static const bool on = qEnvironmentVariableIsSet("MIPO_TRACE");
    if (on)
        std::fprintf(stderr, "mipoview: %s\n", qUtf8Printable(what));
}

} // namespace

frmMain::frmMain(frmMainServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , services_(std::move(services))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(platform::applicationTitle());
    setFixedSize(Skin::px(14415), Skin::px(9080));
    {
        QPixmap icon(64, 64);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        Skin::paintLogo(p, icon.rect());
        p.end();
        setWindowIcon(QIcon(icon));
    }

    Timer1.setInterval(5000);
    TimerShow.setInterval(10);
    TimerUpdate.setInterval(100);
    TimerUpdate.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &frmMain::CheckOnline);
    connect(&TimerShow, &QTimer::timeout, this, &frmMain::TimerShow_Timer);

    buildChrome();
    buildPages();

    setupPlayerArea();
    setupSettingsPage();
    setupLibraryPanel();
    setupCollectionPanel();
}

frmMain::~frmMain() = default;

void frmMain::Form_Load()
{
    startUp();
    BossKeyLoop();
}

void frmMain::startUp()
{
    // Nothing playing, nothing chosen, no project, downloads idle.
    PlayingIndex = -1;
    FullScreenMode = false;
    showReturn->hide();
    ProjectFile.clear();
    qorListIndex = -1;
    qorFirst = false;
    AppGlobals::DownBusy = false;
    AppGlobals::OldDownBusy = false;
    qorLstSel = -1;
    qorStartFile = false;
    picDIYYXHJ->raise();

    // The return button's black corners become holes.
    ShapeMe(0, true, nullptr, showReturn);

    // The player frame, not the album panel, fills the offline page at first.
    dragPicBase->show();
    picTJXYX_Center->hide();

    // Temporary names and the cipher's noise digits draw from this.
    platform::Random::seedFromClock();

    // The player movie and the first Flash control.
    startUpPlayer();

    startFile = StartFile::fromCommandLine(services_.commandLine);

    qorListCSH(0);
    qorKK = 6;
    qorInitBJ();

    // The boss-key set-up below decides the caption's final form.
    qorTitle = lblLocalVersion->text() + QStringLiteral(" —— ") + platform::SiteAddress();
    qorCaption->setText(qorTitle);

    AppGlobals::NetOnline = platform::GetNetState();
    if (AppGlobals::NetOnline)
        onlineSetUp();
    else
        offlineSetUp();

    readFolderSettings();
    startUpBossKey();

    // Showing the window raises its first activation. It opens in the
    // middle of the screen, as the return from full screen puts it back.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    show();
    trace(QStringLiteral("window shown"));
    Form_Activate();
}

void frmMain::onlineSetUp()
{
    Timer1.stop();
    cmdSearch->setEnabled(true);
    cmdLogin->setEnabled(true);
    cmdReg->setEnabled(true);
    WebBrowser1->Navigate(startFile.isEmpty() ? siteUrl(kTreePage) : kBlank);
    WebBrowser2->Navigate(siteUrl(kLogoutPage));
    WebBrowser3->Navigate(kBlank);
    WebBrowser4->Navigate(kBlank);
    WebBrowser2->Navigate(kBlank);
}

void frmMain::offlineSetUp()
{
    WebBrowser1->Navigate(kBlank);
    WebBrowser2->Navigate(kBlank);
    WebBrowser3->Navigate(kBlank);
    WebBrowser4->Navigate(kBlank);
    WebBrowserFLV->Navigate(kBlank);
    cmdSearch->setEnabled(false);
    cmdLogin->setEnabled(false);
    cmdReg->setEnabled(false);
    if (!Timer1.isActive())
        Timer1.start();
}

void frmMain::readFolderSettings()
{
    // A value that cannot be read leaves its box at the design text.
    const std::pair<FolderSettings::Folder, QLineEdit*> values[] = {
        {FolderSettings::ZDONE, txtZD01}, {FolderSettings::GCML, txtGCML}, {FolderSettings::MIP, txtMip},
        {FolderSettings::XZML, txtXZML}};
    for (const auto& [folder, box] : values) {
        if (const std::optional<QString> stored = FolderSettings::load(platform::Registry::current(), folder))
            box->setText(*stored);
    }
}

void frmMain::Form_Activate()
{
    if (qorFirst || activating_)
        return;
    activating_ = true;
    qorUpdate = false;

    switch (StartFile::kind(startFile)) {
    case StartFile::Kind::Collection:
        qorStartFile = true;
        imgTools_Click(1);
        break;
    case StartFile::Kind::Media:
        qorStartFile = true;
        imgTools_Click(1);
        GotADrop(startFile, QString(), this);
        break;
    case StartFile::Kind::None:
        break;
    }

    if (!ProgramName::accepted(platform::AppPaths::executableName())) {
        platform::msgBox(ProgramName::wrongNameMessage());
        close();
        endProcess(1);
        activating_ = false;
        return;
    }

    const QString updater = platform::AppPaths::programPath(QStringLiteral("\\update\\zizazoreZizova.exe"));
    if (IsFileLocked(updater))
        appExit(QStringLiteral("derever升级程序"));

    if (AppGlobals::NetOnline)
        cmdUpdate_Click();
    else
        imgTools_Click(1);

    qorFirst = true;
    activating_ = false;
    for (int i = 0; i < int(imgTools.size()); ++i) {
        if (!imgTools[i]->isHidden())
            trace(QStringLiteral("page ") + PageNames.value(i));
    }
}

void frmMain::CheckOnline()
{
    AppGlobals::NetOnline = platform::GetNetState();
    if (AppGlobals::NetOnline) {
        Timer1.stop();
        cmdSearch->setEnabled(true);
        cmdLogin->setEnabled(true);
        cmdReg->setEnabled(true);
        WebBrowser1->Navigate(siteUrl(kTreePage));
        WebBrowser2->Navigate(siteUrl(kLogoutPage));
        WebBrowser3->Navigate(kBlank);
        WebBrowser4->Navigate(kBlank);
    } else if (!Timer1.isActive()) {
        Timer1.start();
    }
}

void frmMain::BossKeyLoop()
{
    platform::HotKeyQueue::waitLoopRunsHere(this);
    while (!AppClosing) {
        platform::waitForEvents();
        if (platform::HotKeyQueue::takeOne(this)) {
            setVisible(BossKeyShow);
            BossKeyShow = !BossKeyShow;
        }
        platform::processPendingEvents();
    }
}

void frmMain::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    removeFlashPlayer();
    WebBrowser2->Navigate(siteUrl(kLogoutPage));
    restoreDesktop();
    AppClosing = true;
    releaseBossKey();
    trace(QStringLiteral("unloaded"));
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
    // programs share: the hot key and a desktop left as it was found.
    releaseBossKey();
    restoreDesktop();
    endProcess(0);
}

void frmMain::appExit(const QString& formName)
{
    if (services_.closeWindowByTitle)
        services_.closeWindowByTitle(formName);
}

bool frmMain::IsFileLocked(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::access(name.constData(), F_OK) != 0)
        return false; // a missing file holds no lock
    // A running program's file cannot be opened for writing (ETXTBSY).
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return true;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

void frmMain::cmdUpdate_Click()
{
    // The upgrade check talks to the maker's version service; offline it does nothing.
    if (!AppGlobals::NetOnline)
        return;
}

QString frmMain::siteUrl(const QString& path) const
{
    return platform::SiteRoot() + path;
}

void frmMain::endProcess(int code)
{
    if (services_.endProcess)
        services_.endProcess(code);
    else
        ::_exit(code);
}

} // namespace mipo::app
