// Title bar, tool strip, page colours, site links and the joiner hand-over.
#include "app/window/frmMain.h"

#include "app/join/frmJoinFlv.h"
#include "app/library/LibraryPanel.h"
#include "app/online/OnlinePages.h"
#include "app/player/PlayerHost.h"
#include "app/settings/AppSettings.h"
#include "app/window/DragArea.h"
#include "app/window/PageWidgets.h"
#include "app/window/Skin.h"
#include "app/window/SkinButton.h"
#include "platform/SiteRoot.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QPainter>
#include <QShortcut>
#include <QWindow>

namespace mipo::app {

void frmMain::buildChrome()
{
    imgMove = new DragArea([this] { return imgMove_MouseMove(); }, this);
    imgMove->setObjectName(QStringLiteral("imgMove"));

    qorCaption = new QLabel(this);
    qorCaption->setObjectName(QStringLiteral("qorCaption"));
    qorCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = qorCaption->palette();
    pal.setColor(QPalette::WindowText, Skin::textOnDark());
    qorCaption->setPalette(pal);
    QFont f = qorCaption->font();
    f.setPixelSize(13);
    f.setBold(true);
    qorCaption->setFont(f);

    imgMin = new SkinButton(SkinButton::Look::Minimise, QString(), this);
    imgMin->setObjectName(QStringLiteral("imgMin"));
    imgMin->setToolTip(QStringLiteral("最小化"));
    imgClose = new SkinButton(SkinButton::Look::Close, QString(), this);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setToolTip(QStringLiteral("关闭"));
    connect(imgMin, &QAbstractButton::clicked, this, &frmMain::imgMin_Click);
    connect(imgClose, &QAbstractButton::clicked, this, &frmMain::imgClose_Click);

    // Wherever the focus is in the window, a game or a web page included.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("escape"));
    connect(escape, &QShortcut::activated, this, &frmMain::leaveFullScreen);

    static const char* const titles[] = {"在线小游戏", "脱机小游戏", "DIY游戏合集", "下载辅助工具",
                                         "系统设置",   "在线升级",   "关于"};
    for (int i = 0; i < 7; ++i) {
        const QString title = QString::fromUtf8(titles[i]);
        imgTools[i] = new SkinButton(SkinButton::Look::ToolHighlighted, title, this);
        imgTools[i]->setObjectName(QStringLiteral("imgTools%1").arg(i));
        imgTools2[i] = new SkinButton(SkinButton::Look::ToolNormal, title, this);
        imgTools2[i]->setObjectName(QStringLiteral("imgTools2_%1").arg(i));
        connect(imgTools[i], &QAbstractButton::clicked, this, [this, i] { imgTools_Click(i); });
        connect(imgTools2[i], &QAbstractButton::clicked, this, [this, i] { imgTools2_Click(i); });
    }
}

void frmMain::qorInitBJ()
{
    for (int i = 0; i <= qorKK && i < int(imgTools.size()); ++i) {
        const QRect r = platform::pxRect(i * 1590 + 130, 1070, 1440, 330);
        imgTools[i]->setGeometry(r);
        imgTools2[i]->setGeometry(r);
        imgTools[i]->setVisible(i == 0);
        imgTools2[i]->setVisible(i != 0);
    }
    placeTitleBar();

    PageNames = {QStringLiteral("在线小游戏"),   QStringLiteral("脱机小游戏"), QStringLiteral("DIY游戏合集"),
                 QStringLiteral("下载辅助工具"), QStringLiteral("系统设置"),   QStringLiteral("在线升级"),
                 QStringLiteral("关于")};

    // The window's own frames in the page colour; the parts paint theirs.
    for (QWidget* w : {picTJXYX, picTJXYX_Left, picZXSJ, picGY})
        paintPageColour(w);
}

void frmMain::placeTitleBar()
{
    // The design's places in a window of 14415 twips, kept at the same
    // distance from the right edge in a wider one (full screen, the site's
    // wide layout on a full-screen window).
    const int right = platform::twips(width());
    imgMove->setGeometry(platform::pxRect(450, 0, right - 450 - 720, 405));
    qorCaption->setGeometry(platform::pxRect(720, 90, right - 720 - 1125, 225));
    imgMin->setGeometry(platform::pxRect(right - 775, 0, 360, 360));
    imgClose->setGeometry(platform::pxRect(right - 415, 0, 360, 360));
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTitleBar();
}

void frmMain::chromeFollowsLayout()
{
    // A page laid over the band and the tool strip (the player's "窗 口" and
    // full screen, the site's wide and full-screen layouts) hides them: the
    // window then paints none of them, not even beside that page.
    const int stripTop = platform::px(1070);
    const auto over = [&](const QWidget* page) { return page->isVisibleTo(this) && page->y() < stripTop; };
    const bool shown = !over(online_->centerPanel()) && !over(picTJXYX);
    if (std::exchange(bandsShown_, shown) != shown)
        update();
}

void frmMain::leaveFullScreen()
{
    if (!player_->leaveFullScreen())
        online_->leaveFullScreen();
}

void frmMain::imgTools_Click(int Index)
{
    for (int i = 0; i <= qorKK && i < int(imgTools.size()); ++i) {
        if (i == Index) {
            imgTools[i]->show();
            imgTools2[i]->hide();
            // Before the later buttons change: the page switch sees them as they were.
            ShowPage(PageNames.value(i));
        } else {
            imgTools[i]->hide();
            imgTools2[i]->show();
        }
    }
}

void frmMain::imgTools2_Click(int Index)
{
    imgTools_Click(Index);
}

void frmMain::imgMin_Click()
{
    setWindowState(windowState() | Qt::WindowMinimized);
}

bool frmMain::imgMove_MouseMove()
{
    // The window manager's own move runs while the left button is held.
    QWindow* w = windowHandle();
    return w && w->startSystemMove();
}

void frmMain::openUrlInBrowser(const QString& url)
{
    if (services_.openUrl)
        services_.openUrl(url);
}

void frmMain::lblOpenURL_Click()
{
    openUrlInBrowser(platform::SiteRoot());
}

void frmMain::Image1_Click()
{
    lblOpenURL_Click();
}

void frmMain::Label34_Click()
{
    lblOpenURL_Click();
}

void frmMain::imgMipoview_Click()
{
    openUrlInBrowser(platform::SiteRoot() + QStringLiteral("/index.htm"));
}

void frmMain::cmdShowJoin_Click()
{
    hide();
    if (services_.showJoiner)
        services_.showJoiner(joiner());
    // The joiner starts TimerShow as it unloads; started here as well, the
    // window comes back however the joiner ended.
    TimerShow->start();
}

frmJoinFlv& frmMain::joiner()
{
    if (!joiner_) {
        JoinerHost host;
        host.libraryPaths = [this] { return libraryPaths(); };
        host.downloadFolderText = [this] { return settings_->folderText(FolderSettings::XZML); };
        host.unloaded = [this] { TimerShow->start(); };
        host.mainWindowFrame = [this] { return frameGeometry(); };
        joiner_ = std::make_unique<frmJoinFlv>(std::move(host));
    }
    return *joiner_;
}

void frmMain::clearJoinerList()
{
    joiner().emptyList();
}

QStringList frmMain::libraryPaths() const
{
    return library_->libraryPaths();
}

void frmMain::lblShowJoin_Click()
{
    cmdShowJoin_Click();
}

void frmMain::TimerShow_Timer()
{
    TimerShow->stop();
    show();
}

void frmMain::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Skin::paintWindow(p, rect(), bandsShown_);
}

} // namespace mipo::app
