// The page frames, their design layout, and the page switch.
#include "app/window/frmMain.h"

#include "app/FileAssociations.h"
#include "app/FolderSettings.h"
#include "app/collection/CollectionPanel.h"
#include "app/diy/DiyPage.h"
#include "app/download/DownloadToolsPage.h"
#include "app/library/LibraryPanel.h"
#include "app/online/OnlinePages.h"
#include "app/player/PlayerHost.h"
#include "app/settings/AppSettings.h"
#include "app/window/ClickLabel.h"
#include "app/window/PageWidgets.h"
#include "app/window/Skin.h"
#include "app/window/SkinButton.h"
#include "platform/Registry.h"
#include "platform/SiteRoot.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace mipo::app {

namespace {

const QString kOfflinePage = QStringLiteral("脱机小游戏");

QLabel* label(const QString& text, QWidget* parent, const QRect& geometry)
{
    return makeLabel(text, parent, geometry);
}

QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent, const QRect& geometry, bool ticked)
{
    return makeCheckBox(name, caption, parent, geometry, ticked);
}

QLineEdit* lineEdit(const QString& name, const QString& text, QWidget* parent, const QRect& geometry)
{
    return makeLineEdit(name, text, parent, geometry);
}

QPixmap logoPixmap(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    Skin::paintLogo(p, QRect(0, 0, size, size));
    return pm;
}

} // namespace

void frmMain::buildPages()
{
    // In this order, which is also their stacking: the online page's panels,
    // the offline page over them, then the pages that lie in the centre panel.
    online_ = new OnlinePages(*services_.webPanes, this);
    buildOfflineFrames();
    player_ = new PlayerHost(services_.flash,
                             {picTJXYX, picTJXYX_Left, picTJXYX_Center, picTJXYX_Right, dragPicBase}, this);
    library_ = new LibraryPanel(*settings_, picTJXYX_Left, this);
    collection_ = new CollectionPanel(picTJXYX_Right, picTJXYX_Center, this);
    diy_ = new DiyPage(online_->centerPanel());
    download_ = new DownloadToolsPage(*services_.webPanes, online_->centerPanel());
    connect(download_, &DownloadToolsPage::showJoinClicked, this, &frmMain::cmdShowJoin_Click);
    Frame.assign(11, nullptr);
    buildSettingsPanel();
    buildUpgradePage();
    buildAboutPage();
    // Panels of the other pages lie over the online page's own until shown.
    for (QWidget* w : {static_cast<QWidget*>(diy_), static_cast<QWidget*>(download_), picXTSZ, picZXSJ, picGY})
        w->hide();
    picTJXYX->hide();
    picTJXYX_Left->hide();
}

void frmMain::buildOfflineFrames()
{
    const QColor page = Skin::pageColour();
    picTJXYX = makePanel(QStringLiteral("picTJXYX"), this, platform::pxRect(2670, 1410, 11655, 7425), page);
    picTJXYX_Center = makePanel(QStringLiteral("picTJXYX_Center"), picTJXYX, platform::pxRect(0, 0, 9735, 7425), page);
    dragPicBase = makePanel(QStringLiteral("dragPicBase"), picTJXYX, platform::pxRect(0, 0, 9735, 7425), QColor(24, 40, 28));
    picTJXYX_Right = makePanel(QStringLiteral("picTJXYX_Right"), picTJXYX, platform::pxRect(9735, 0, 1920, 7425), page);

    picTJXYX_Left = makePanel(QStringLiteral("picTJXYX_Left"), online_->leftPanel(), platform::pxRect(-30, 0, 2655, 7500), page);
    auto* mipoview = new ClickLabel(QString(), picTJXYX_Left);
    mipoview->setObjectName(QStringLiteral("imgMipoview"));
    mipoview->setGeometry(platform::pxRect(115, 6660, 2400, 660));
    mipoview->setToolTip(QStringLiteral("访问官方网站"));
    {
        QPixmap pm(mipoview->size());
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const int h = pm.height() - 8;
        Skin::paintLogo(p, QRect(6, 4, h, h));
        QFont f = p.font();
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(20, 90, 32));
        p.drawText(QRect(h + 14, 0, pm.width() - h - 14, pm.height()), Qt::AlignVCenter, QStringLiteral("mipoview"));
        p.end();
        mipoview->setPixmap(pm);
    }
    connect(mipoview, &ClickLabel::clicked, this, &frmMain::imgMipoview_Click);
}

void frmMain::buildSettingsPanel()
{
    picXTSZ = makePanel(QStringLiteral("picXTSZ"), online_->centerPanel(), platform::pxRect(0, 0, 11640, 7455), Skin::pageColour());
    auto frame = [this](int index, const QString& caption, const QRect& geometry) {
        auto* f = new QGroupBox(caption, picXTSZ);
        f->setObjectName(QStringLiteral("Frame%1").arg(index));
        f->setGeometry(geometry);
        Frame[size_t(index)] = f;
        return f;
    };
    QGroupBox* boss = frame(0, QStringLiteral("老板键—默认设置"), platform::pxRect(120, 60, 11400, 1080));
    chkShowLBJ = checkBox(QStringLiteral("chkShowLBJ"), QStringLiteral("在标题栏显示老板键信息"), boss, platform::pxRect(6600, 420, 3600, 300), true);

    QGroupBox* library = frame(5, QStringLiteral("绿色小合集-默认加载目录设置"), platform::pxRect(120, 1260, 11400, 1740));
    label(QStringLiteral("默认目录-01："), library, platform::pxRect(240, 360, 1440, 255));
    lineEdit(QStringLiteral("txtGD01"), QStringLiteral("{程序所在目录}"), library, platform::pxRect(1680, 300, 5400, 315))->setReadOnly(true);
    label(QStringLiteral("默认目录-02："), library, platform::pxRect(240, 780, 1440, 255));
    lineEdit(QStringLiteral("txtGD02"), QStringLiteral("{程序所在目录}\\mip"), library, platform::pxRect(1680, 720, 5400, 315))->setReadOnly(true);
    label(QStringLiteral("自定义目录："), library, platform::pxRect(240, 1200, 1440, 255));
    txtZD01 = lineEdit(QStringLiteral("txtZD01"), QString(), library, platform::pxRect(1680, 1140, 5400, 315));

    QGroupBox* diy = frame(6, QStringLiteral("DIY游戏合集-默认工程目录设置"), platform::pxRect(120, 3120, 11400, 1320));
    label(QStringLiteral(" MIP生成目录："), diy, platform::pxRect(240, 360, 1440, 255));
    txtMip = lineEdit(QStringLiteral("txtMip"), QStringLiteral("{程序所在目录}\\mip"), diy, platform::pxRect(1680, 300, 5400, 315));
    label(QStringLiteral("工程保存目录："), diy, platform::pxRect(240, 780, 1440, 255));
    txtGCML = lineEdit(QStringLiteral("txtGCML"), QStringLiteral("{程序所在目录}\\pmi"), diy, platform::pxRect(1680, 720, 5400, 315));

    QGroupBox* download = frame(7, QStringLiteral("下载辅助工具-默认下载目录设置"), platform::pxRect(120, 4560, 11400, 900));
    label(QStringLiteral("下载保存目录："), download, platform::pxRect(240, 360, 1440, 255));
    txtXZML = lineEdit(QStringLiteral("txtXZML"), QStringLiteral("{程序所在目录}\\download"), download, platform::pxRect(1680, 300, 5400, 315));

    QGroupBox* assoc = frame(9, QStringLiteral("文件关联—默认设置"), platform::pxRect(120, 5580, 11400, 900));
    chkMip = checkBox(QStringLiteral("chkMip"), QStringLiteral("*.mip"), assoc, platform::pxRect(240, 360, 1200, 300), false);
    chkFlv = checkBox(QStringLiteral("chkFlv"), QStringLiteral("*.flv"), assoc, platform::pxRect(1560, 360, 1200, 300), false);
    chkSwf = checkBox(QStringLiteral("chkSwf"), QStringLiteral("*.swf"), assoc, platform::pxRect(2880, 360, 1200, 300), false);

    // The other parts read the folders as the boxes show them.
    const std::pair<FolderSettings::Folder, QLineEdit*> boxes[] = {
        {FolderSettings::ZDONE, txtZD01}, {FolderSettings::GCML, txtGCML}, {FolderSettings::MIP, txtMip},
        {FolderSettings::XZML, txtXZML}};
    for (const auto& [folder, box] : boxes)
        connect(box, &QLineEdit::textChanged, this,
                [this, folder = folder](const QString& text) { settings_->setFolderText(folder, text); });
}

void frmMain::buildUpgradePage()
{
    picZXSJ = makePanel(QStringLiteral("picZXSJ"), online_->centerPanel(), platform::pxRect(0, 0, 11640, 7455), Skin::pageColour());
    auto* f = new QGroupBox(QStringLiteral("在线升级"), picZXSJ);
    f->setObjectName(QStringLiteral("Frame8"));
    f->setGeometry(platform::pxRect(120, 60, 11400, 7260));
    Frame[8] = f;
    label(QStringLiteral("当前版本："), f, platform::pxRect(1680, 1080, 1290, 225));
    lblLocalVersion = label(QStringLiteral("dereverV1.1正式版"), f, platform::pxRect(2970, 1080, 4965, 225));
    lblLocalVersion->setObjectName(QStringLiteral("lblLocalVersion"));
    label(QStringLiteral("发布时间："), f, platform::pxRect(1680, 1770, 1290, 225));
    label(QStringLiteral("2011-4-22"), f, platform::pxRect(3000, 1770, 2085, 225))->setObjectName(QStringLiteral("lblFBTime"));
    label(QStringLiteral("最新版本："), f, platform::pxRect(1680, 3810, 1290, 225));
    label(QString(), f, platform::pxRect(2970, 3810, 4245, 225))->setObjectName(QStringLiteral("lblNewVersion"));
    label(QStringLiteral("发布时间："), f, platform::pxRect(1680, 4500, 1290, 225));
    label(QString(), f, platform::pxRect(3000, 4500, 2085, 225))->setObjectName(QStringLiteral("lblNewTime"));
    auto* cmdUpdate = new SkinButton(SkinButton::Look::Command, QString(), f);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdUpdate->setGeometry(platform::pxRect(1470, 2760, 975, 375));
    auto* update = new ClickLabel(QStringLiteral("升级检测"), f);
    update->setObjectName(QStringLiteral("lblUpdate"));
    update->setAlignment(Qt::AlignCenter);
    update->setGeometry(platform::pxRect(1470, 2820, 975, 255));
    connect(cmdUpdate, &QAbstractButton::clicked, this, &frmMain::cmdUpdate_Click);
    connect(update, &ClickLabel::clicked, this, &frmMain::cmdUpdate_Click);
}

void frmMain::buildAboutPage()
{
    picGY = makePanel(QStringLiteral("picGY"), online_->centerPanel(), platform::pxRect(0, 0, 11640, 7455), Skin::pageColour());
    auto* image = new ClickLabel(QString(), picGY);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(platform::pxRect(1200, 1200, 1440, 1440));
    image->setPixmap(logoPixmap(image->width()));

    auto* name = label(QStringLiteral("mipoview 小游戏播放器"), picGY, platform::pxRect(3000, 1260, 7200, 480));
    QFont big = name->font();
    big.setPixelSize(22);
    big.setBold(true);
    name->setFont(big);
    label(QStringLiteral("dereverV1.1正式版"), picGY, platform::pxRect(3000, 1860, 7200, 300));
    auto* about = label(QStringLiteral("脱机收藏与播放 Flash 小游戏和 FLV 视频，制作与播放 mip 游戏合集，"
                                       "在线浏览小游戏网站，下载与合并视频。"),
                        picGY, platform::pxRect(3000, 2280, 7800, 720));
    about->setWordWrap(true);

    label(QStringLiteral("官方网站："), picGY, platform::pxRect(3000, 3300, 1200, 300));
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

void frmMain::setPanels(QWidget* shown, QWidget* shownToo)
{
    // In this order on every switch.
    online_->hideMainPane();
    for (QWidget* w : {picTJXYX, picTJXYX_Left, static_cast<QWidget*>(diy_), static_cast<QWidget*>(download_), picXTSZ, picZXSJ, picGY})
        w->setVisible(w == shown || w == shownToo);
}

void frmMain::ShowPage(const QString& title)
{
    if (title == QStringLiteral("在线小游戏")) {
        online_->showPage(qorStartFile);
        qorStartFile = false;
        for (QWidget* w : {picTJXYX, picTJXYX_Left, static_cast<QWidget*>(diy_), static_cast<QWidget*>(download_), picXTSZ, picZXSJ, picGY})
            w->setVisible(false);
    } else if (title == kOfflinePage) {
        setPanels(picTJXYX, picTJXYX_Left);
        picTJXYX->raise();
        library_->rebuildLibrary(startFile);
    } else if (title == QStringLiteral("DIY游戏合集")) {
        diy_->fillProjectList();
        setPanels(diy_);
    } else if (title == QStringLiteral("下载辅助工具")) {
        setPanels(download_);
    } else if (title == QStringLiteral("系统设置")) {
        readAssociations();
        setPanels(picXTSZ);
    } else if (title == QStringLiteral("在线升级")) {
        setPanels(picZXSJ);
    } else if (title == QStringLiteral("关于")) {
        setPanels(picGY);
    }
}

void frmMain::readAssociations()
{
    // Read again on every visit; a box is ticked only when the type's icon
    // entry names this very program (moved or renamed, it unticks).
    const std::pair<QString, QCheckBox*> boxes[] = {
        {QStringLiteral(".mip"), chkMip}, {QStringLiteral(".flv"), chkFlv}, {QStringLiteral(".swf"), chkSwf}};
    for (const auto& [extension, box] : boxes) {
        for (const FileAssociations::Type& type : FileAssociations::types())
            if (type.extension == extension)
                box->setChecked(FileAssociations::isAssociated(platform::Registry::current(), type));
    }
}

} // namespace mipo::app
