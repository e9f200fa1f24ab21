// The page frames, their design layout, and the page switch.
#include "app/window/frmMain.h"

#include "app/collection/CollectionPanel.h"
#include "app/diy/DiyPage.h"
#include "app/diy/frmPhoto.h"
#include "app/diy/frmScreenshot.h"
#include "app/download/DownloadToolsPage.h"
#include "app/download/frmDnLoad.h"
#include "app/library/LibraryPanel.h"
#include "app/online/OnlinePages.h"
#include "app/player/PlayerHost.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsPage.h"
#include "app/window/ClickLabel.h"
#include "app/window/PageWidgets.h"
#include "app/window/Skin.h"
#include "app/window/SkinButton.h"
#include "platform/SiteRoot.h"
#include "platform/media/CameraSource.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTimer>
#include <QLabel>
#include <QPainter>

namespace mipo::app {

namespace {

// The offline page's title. It must match its entry in PageNames, because ShowPage compares
// against both.
const QString kOfflinePage = QStringLiteral("脱机小游戏");

// Paints the skin logo onto a transparent square of size by size pixels. The About page uses it at
// its image's width.
QPixmap logoPixmap(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    Skin::paintLogo(p, QRect(0, 0, size, size));
    return pm;
}

} // namespace

// Beyond stacking, the order is also forced by dependencies. The offline frames use
// online_->leftPanel(), the player and the library need those frames, and the DIY, download and
// settings pages take online_->centerPanel() as their parent.
void frmMain::buildPages()
{
    // In this order, which is also their stacking: the online page's panels,
    // the offline page over them, then the pages that lie in the centre panel.
    online_ = new OnlinePages(*services_.webPanes, this);
    buildOfflineFrames();
    // The player lays itself out in the five offline frames. Each view change makes the window
    // check again whether the title band and the tool strip are covered.
    player_ = new PlayerHost(services_.flash, {picTJXYX, picTJXYX_Left, picTJXYX_Center, picTJXYX_Right, dragPicBase}, this);
    connect(player_, &PlayerHost::viewChanged, this, &frmMain::chromeFollowsLayout);
    library_ = new LibraryPanel(*settings_, picTJXYX_Left, this);
    collection_ = new CollectionPanel(picTJXYX_Right, picTJXYX_Center, this);
    // Each opening makes a new window, so nothing of an earlier opening is handed over again.
    DiyPage::Windows diyWindows;
    // A screenshot window is built on the stack for each request and shown through the service.
    // With no service set, it is made and destroyed without being shown.
    diyWindows.showScreenshot = [this] {
        frmScreenshot shot(*diy_, services_.flash, services_.commandLine, this);
        if (services_.showScreenshot)
            services_.showScreenshot(shot);
    };
    diyWindows.showWebcam = [this] {
        // An empty camera service passes nullptr, so the webcam window then has no camera.
        frmPhoto photo(*diy_, services_.camera ? services_.camera() : nullptr, this);
        if (services_.showWebcam)
            services_.showWebcam(photo);
    };
    diy_ = new DiyPage(*settings_, std::move(diyWindows), this, online_->centerPanel());
    download_ = new DownloadToolsPage(*services_.webPanes, *settings_, online_->centerPanel());
    DownloadToolsPage::Hooks downloadHooks;
    // The download page reaches the download window and the joiner only through these hooks;
    // joiner() creates the joiner on first use.
    downloadHooks.showDownLoad = [this](const QString& list, std::function<void()> ended) {
        downloadWindow().ShowDownLoad(list, std::move(ended));
    };
    downloadHooks.holdFailureReports = [this](bool hold) { downloadWindow().holdFailureReports(hold); };
    downloadHooks.clearJoinerList = [this] { clearJoinerList(); };
    download_->setHooks(std::move(downloadHooks));
    settingsPage_ = new SettingsPage(*settings_, this, online_->centerPanel());
    buildUpgradePage();
    buildAboutPage();
    // Panels of the other pages lie over the online page's own until shown.
    for (QWidget* w : std::initializer_list<QWidget*>{diy_, download_, settingsPage_, picZXSJ, picGY})
        w->hide();
    // With these hidden too, only the online page's own panels are visible once building ends.
    picTJXYX->hide();
    picTJXYX_Left->hide();

    OnlinePages::Hooks hooks;
    hooks.showOnlinePage = [this] { imgTools_Click(0); };
    // The online page counts as shown while its highlighted tool button is visible.
    hooks.onlinePageShown = [this] { return !imgTools[0]->isHidden(); };
    // The online page's polling runs on Timer1, at whatever interval it asks for.
    hooks.startPoll = [this](int ms) { Timer1->start(ms); };
    hooks.stopPoll = [this] { Timer1->stop(); };
    hooks.layoutChanged = [this] { chromeFollowsLayout(); };
    // Ticks the download page's direct-download box when a child with that object name exists.
    // Then, only when the request carries an address, that address becomes the play address.
    hooks.download = [this](const std::optional<QString>& url) {
        // Direct download: a successful parse of the address goes on to the download.
        if (auto* direct = download_->findChild<QCheckBox*>(QStringLiteral("chkZJXZ")))
            direct->setChecked(true);
        if (url)
            download_->setPlayUrl(*url);
    };
    online_->setHooks(std::move(hooks));
}

// The album panel and the player frame share the left 9735 twips of picTJXYX, and the collection
// strip fills the rest: 9735 + 1920 = 11655, the frame's width. The library column lies in the
// online page's left panel.
void frmMain::buildOfflineFrames()
{
    const QColor page = Skin::pageColour();
    picTJXYX = makePanel(QStringLiteral("picTJXYX"), this, platform::pxRect(2670, 1410, 11655, 7425), page);
    picTJXYX_Center = makePanel(QStringLiteral("picTJXYX_Center"), picTJXYX, platform::pxRect(0, 0, 9735, 7425), page);
    // The player frame is wider than the player: beside it shows the page, as
    // the album panel in its place does, not a dark empty strip.
    dragPicBase = makePanel(QStringLiteral("dragPicBase"), picTJXYX, platform::pxRect(0, 0, 9735, 7425), page);
    picTJXYX_Right = makePanel(QStringLiteral("picTJXYX_Right"), picTJXYX, platform::pxRect(9735, 0, 1920, 7425), page);

    // Sits 30 twips left of the left panel's edge and is 7500 twips tall, against 7425 for the
    // offline frames.
    picTJXYX_Left = makePanel(QStringLiteral("picTJXYX_Left"), online_->leftPanel(), platform::pxRect(-30, 0, 2655, 7500), page);
    auto* mipoview = new ClickLabel(QString(), picTJXYX_Left);
    mipoview->setObjectName(QStringLiteral("imgMipoview"));
    // The logo shares its row with the joiner button.
    mipoview->setGeometry(platform::pxRect(115, 6660, 1380, 660));
    mipoview->setToolTip(QStringLiteral("访问官方网站"));
    {
        QPixmap pm(mipoview->size());
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The logo square is 18 pixels shorter than the label and starts 9 from the top, leaving 9
        // pixels above and below. The name is drawn 4 pixels to its right.
        const int h = pm.height() - 18;
        Skin::paintLogo(p, QRect(0, 9, h, h));
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(20, 90, 32));
        p.drawText(QRect(h + 4, 0, pm.width() - h - 4, pm.height()), Qt::AlignVCenter, QStringLiteral("mipoview"));
        p.end();
        mipoview->setPixmap(pm);
    }
    connect(mipoview, &ClickLabel::clicked, this, &frmMain::imgMipoview_Click);

    // The label lies inside the button, 60 twips in from top and bottom: 6855 to 7110 within 6795
    // to 7170. A click on either one reaches cmdShowJoin_Click.
    auto* cmdShowJoin = new SkinButton(SkinButton::Look::Command, QString(), picTJXYX_Left);
    cmdShowJoin->setObjectName(QStringLiteral("cmdShowJoin"));
    cmdShowJoin->setGeometry(platform::pxRect(1530, 6795, 975, 375));
    auto* lblShowJoin = new ClickLabel(QStringLiteral("合并视频"), picTJXYX_Left);
    lblShowJoin->setObjectName(QStringLiteral("lblShowJoin"));
    lblShowJoin->setAlignment(Qt::AlignCenter);
    lblShowJoin->setGeometry(platform::pxRect(1530, 6855, 975, 255));
    connect(cmdShowJoin, &QAbstractButton::clicked, this, &frmMain::cmdShowJoin_Click);
    connect(lblShowJoin, &ClickLabel::clicked, this, &frmMain::lblShowJoin_Click);
}

// The local version and its release date are fixed text, and both new-version labels start empty.
// The check is a button with a click label laid over it, as for the joiner.
void frmMain::buildUpgradePage()
{
    picZXSJ =
        makePanel(QStringLiteral("picZXSJ"), online_->centerPanel(), platform::pxRect(0, 0, 11640, 7455), Skin::pageColour());
    auto* f = new QGroupBox(QStringLiteral("derever-在线升级"), picZXSJ);
    f->setObjectName(QStringLiteral("Frame8"));
    f->setGeometry(platform::pxRect(120, 60, 11400, 7260));
    makeLabel(QStringLiteral("当前版本："), f, platform::pxRect(1680, 1080, 1290, 225));
    lblLocalVersion = makeLabel(QStringLiteral("dereverV1.1正式版"), f, platform::pxRect(2970, 1080, 4965, 225));
    lblLocalVersion->setObjectName(QStringLiteral("lblLocalVersion"));
    makeLabel(QStringLiteral("发布时间："), f, platform::pxRect(1680, 1770, 1290, 225));
    lblFBTime = makeLabel(QStringLiteral("2011-4-22"), f, platform::pxRect(3000, 1770, 2085, 225));
    lblFBTime->setObjectName(QStringLiteral("lblFBTime"));
    makeLabel(QStringLiteral("最新版本："), f, platform::pxRect(1680, 3810, 1290, 225));
    lblNewVersion = makeLabel(QString(), f, platform::pxRect(2970, 3810, 4245, 225));
    lblNewVersion->setObjectName(QStringLiteral("lblNewVersion"));
    makeLabel(QStringLiteral("发布时间："), f, platform::pxRect(1680, 4500, 1290, 225));
    lblNewTime = makeLabel(QString(), f, platform::pxRect(3000, 4500, 2085, 225));
    lblNewTime->setObjectName(QStringLiteral("lblNewTime"));
    cmdUpdate = new SkinButton(SkinButton::Look::Command, QString(), f);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdUpdate->setGeometry(platform::pxRect(1470, 2760, 975, 375));
    auto* update = new ClickLabel(QStringLiteral("升级检测"), f);
    lblUpdate = update;
    update->setObjectName(QStringLiteral("lblUpdate"));
    update->setAlignment(Qt::AlignCenter);
    update->setGeometry(platform::pxRect(1470, 2820, 975, 255));
    connect(cmdUpdate, &QAbstractButton::clicked, this, &frmMain::cmdUpdate_Click);
    connect(update, &ClickLabel::clicked, this, &frmMain::lblUpdate_Click);
}

// The logo, the site link and the invitation label all open the site root in the browser, through
// lblOpenURL_Click.
void frmMain::buildAboutPage()
{
    picGY = makePanel(QStringLiteral("picGY"), online_->centerPanel(), platform::pxRect(0, 0, 11640, 7455), Skin::pageColour());
    auto* image = new ClickLabel(QString(), picGY);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(platform::pxRect(1200, 1200, 1440, 1440));
    image->setPixmap(logoPixmap(image->width()));

    auto* name = makeLabel(QStringLiteral("mipoview 小游戏播放器"), picGY, platform::pxRect(3000, 1260, 7200, 480));
    QFont big = name->font();
    big.setPixelSize(22);
    big.setBold(true);
    name->setFont(big);
    makeLabel(QStringLiteral("dereverV1.1正式版"), picGY, platform::pxRect(3000, 1860, 7200, 300));
    auto* about = makeLabel(QStringLiteral("脱机收藏与播放 Flash 小游戏和 FLV 视频，制作与播放 mip 游戏合集，"
                                           "在线浏览小游戏网站，下载与合并视频。"),
                            picGY, platform::pxRect(3000, 2280, 7800, 720));
    about->setWordWrap(true);

    makeLabel(QStringLiteral("官方网站："), picGY, platform::pxRect(3000, 3300, 1200, 300));
    auto* link = new ClickLabel(platform::SiteAddress(), picGY);
    link->setObjectName(QStringLiteral("lblOpenURL"));
    link->setGeometry(platform::pxRect(4200, 3300, 6000, 300));
    link->setStyleSheet(QStringLiteral("color: #1a5e2a; text-decoration: underline;"));
    auto* visit = new ClickLabel(QStringLiteral("访问官方网站，获取更多小游戏与合集"), picGY);
    visit->setObjectName(QStringLiteral("Label34"));
    visit->setGeometry(platform::pxRect(3000, 3780, 7200, 300));
    connect(link, &ClickLabel::clicked, this, &frmMain::lblOpenURL_Click);
    connect(image, &ClickLabel::clicked, this, &frmMain::Image1_Click);
    connect(visit, &ClickLabel::clicked, this, &frmMain::Label34_Click);
}

// Every panel the page switch controls, in a fixed order. The online page's own panes are not
// among them and are handled through online_.
std::array<QWidget*, 7> frmMain::pagePanels() const
{
    return {picTJXYX, picTJXYX_Left, diy_, download_, settingsPage_, picZXSJ, picGY};
}

// Hides the online main pane first. Then every panel in pagePanels() is shown only if it equals
// shown or shownToo, and hidden otherwise.
void frmMain::setPanels(QWidget* shown, QWidget* shownToo)
{
    // In this order on every switch.
    online_->hideMainPane();
    for (QWidget* w : pagePanels())
        w->setVisible(w == shown || w == shownToo);
}

// A title that matches no branch below still checks the chrome again. For example, ShowPage("关于")
// removes a failed player, hides the online main pane and shows only picGY.
void frmMain::ShowPage(const QString& title)
{
    // Another page is shown: a player that only says why its file did not
    // play has said it, and the offline page comes back without the message.
    if (PageNames.contains(title) && title != QStringLiteral("脱机小游戏"))
        player_->removeFailedPlayer();

    if (title == QStringLiteral("在线小游戏")) {
        // qorStartFile reaches the online page only on its first showing, because it is cleared
        // right after.
        online_->showPage(qorStartFile);
        qorStartFile = false;
        // Hides every page panel but leaves the online main pane alone, which setPanels would
        // hide.
        for (QWidget* w : pagePanels())
            w->setVisible(false);
    } else if (title == kOfflinePage) {
        setPanels(picTJXYX, picTJXYX_Left);
        // Raised so the offline page lies over the online page's panels in the same area.
        picTJXYX->raise();
        // The library lists the start file only once it has played as media; until then an empty
        // path is passed.
        library_->rebuildLibrary(startFilePlayable ? startFile : QString());
    } else if (title == QStringLiteral("DIY游戏合集")) {
        // Refreshed on every showing of this page, as the file associations are for the settings
        // page.
        diy_->fillProjectList();
        setPanels(diy_);
    } else if (title == QStringLiteral("下载辅助工具")) {
        setPanels(download_);
    } else if (title == QStringLiteral("系统设置")) {
        settingsPage_->readAssociations();
        setPanels(settingsPage_);
    } else if (title == QStringLiteral("在线升级")) {
        setPanels(picZXSJ);
    } else if (title == QStringLiteral("关于")) {
        setPanels(picGY);
    }
    // Runs after every switch, so the title band and the tool strip hide whenever the page now
    // shown lies over them.
    chromeFollowsLayout();
}

} // namespace mipo::app
