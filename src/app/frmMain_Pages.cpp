// The page panels, their design layout, and the page switch.
#include "app/frmMain.h"

#include "app/ClickLabel.h"
#include "app/FileAssociations.h"
#include "app/ProjectList.h"
#include "app/Skin.h"
#include "app/SkinButton.h"
#include "platform/AppPaths.h"
#include "platform/Registry.h"
#include "platform/SiteRoot.h"
#include "platform/media/WebPane.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

namespace mipo::app {

namespace {

// Creates a named child at a fixed design rectangle and fills its background with the palette's
// Window colour. The colour may be transparent, as picTop's is. Children inherit this palette
// unless they set their own.
QWidget* panel(const QString& name, QWidget* parent, const QRect& geometry, const QColor& colour)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setGeometry(geometry);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    return w;
}

// The online page's own panels: white, with the thin line of the page well.
// Drawn here rather than through the palette, which children would inherit.
class FramedPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills the whole rectangle white, then draws a one-pixel outline. The rectangle is shrunk by
    // one on the right and bottom because drawRect with a one-pixel pen reaches one pixel past the
    // given width and height; unshrunk, those two edges would fall outside the widget.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor(150, 200, 152));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// Named and placed like panel(), but the white background and outline come from FramedPanel's own
// painting, so the palette children inherit stays untouched.
QWidget* framedPanel(const QString& name, QWidget* parent, const QRect& geometry)
{
    auto* f = new FramedPanel(parent);
    f->setObjectName(name);
    f->setGeometry(geometry);
    return f;
}

// The label gets no object name; callers that need one set it on the returned pointer, as
// lblSearch and lblFBTime do.
QLabel* label(const QString& text, QWidget* parent, const QRect& geometry)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(geometry);
    return l;
}

// The starting tick goes in through setChecked, which does not emit clicked, so handlers connected
// to clicked never see this design state.
QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent, const QRect& geometry, bool ticked)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setGeometry(geometry);
    c->setChecked(ticked);
    return c;
}

QLineEdit* lineEdit(const QString& name, const QString& text, QWidget* parent, const QRect& geometry)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setGeometry(geometry);
    return e;
}

// Renders the skin logo into a transparent square of side size, so whatever lies behind the label
// shows around the logo's shape.
QPixmap logoPixmap(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    Skin::paintLogo(p, QRect(0, 0, size, size));
    return pm;
}

// The return button of the enlarged views: a rounded plate on black, whose
// black corners start-up cuts away.
QPixmap returnButtonPixmap(const QSize& size)
{
    // The black fill comes first and the plate second. The plate is inset by one on the right and
    // bottom so its outline stays inside, and its corner radius is 8 px.
    QPixmap pm(size);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setPen(QColor(30, 110, 40));
    p.setBrush(QColor(240, 250, 240));
    p.drawRoundedRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1), 8, 8);
    QFont f = p.font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(20, 80, 30));
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("返 回"));
    return pm;
}

} // namespace

// Order matters: the online page creates picLeft and picCenter, which the later pages use as
// parents. buildDiyPage also gives Frame its 11 slots before the download, settings and upgrade
// pages write slots 1; 0, 5, 6, 7, 9; and 8.
void frmMain::buildPages()
{
    buildOnlinePage();
    buildOfflinePage();
    buildDiyPage();
    buildDownloadPage();
    buildSettingsPanel();
    buildUpgradePage();
    buildAboutPage();
    // Panels of the other pages lie over the online page's own until shown.
    for (QWidget* w : {picDIYYXHJ, picXZFZGJ, picXTSZ, picZXSJ, picGY})
        w->hide();
    // The offline page's two panels start hidden as well: picTJXYX covers the centre area and
    // picTJXYX_Left lies over WebBrowser1 inside picLeft.
    picTJXYX->hide();
    picTJXYX_Left->hide();
}

void frmMain::buildOnlinePage()
{
    // The web-pane service creates each pane under the given name and parent; this helper only
    // adds the geometry.
    auto pane = [this](const QString& name, QWidget* parent, const QRect& geometry) {
        platform::WebPane* p = services_.webPanes->create(name, parent);
        p->setGeometry(geometry);
        return p;
    };

    // Under the other online panels, so it is never seen.
    WebBrowser4 = pane(QStringLiteral("WebBrowser4"), this, Skin::rect(12600, 540, 1515, 435));

    picLeft = framedPanel(QStringLiteral("picLeft"), this, Skin::rect(70, 1400, 2640, 7440));
    // WebBrowser1 starts 30 left of picLeft and is 2685 wide against the panel's 2640, so it
    // overhangs by 30 on the left and 15 on the right. Its 7695 height also passes the panel's
    // 7440, leaving only the top outline of the framed panel in view.
    WebBrowser1 = pane(QStringLiteral("WebBrowser1"), picLeft, Skin::rect(-30, 0, 2685, 7695));

    // panel() turns background filling on; it is switched off again so nothing is painted behind
    // the login and search row.
    picTop = panel(QStringLiteral("picTop"), this, Skin::rect(70, 405, 14200, 660), Qt::transparent);
    picTop->setAutoFillBackground(false);
    label(QStringLiteral("用户："), picTop, Skin::rect(480, 240, 540, 255));
    username = lineEdit(QStringLiteral("username"), QString(), picTop, Skin::rect(1020, 180, 1635, 315));
    label(QStringLiteral("密码："), picTop, Skin::rect(2940, 240, 540, 255));
    password = lineEdit(QStringLiteral("password"), QString(), picTop, Skin::rect(3480, 180, 1635, 315));
    // Masks the typed password; the text itself is unchanged for whoever reads password->text().
    password->setEchoMode(QLineEdit::Password);
    cmdLogin = new SkinButton(SkinButton::Look::Command, QStringLiteral("登 录"), picTop);
    cmdLogin->setObjectName(QStringLiteral("cmdLogin"));
    cmdLogin->setGeometry(Skin::rect(5300, 145, 975, 375));
    cmdReg = new SkinButton(SkinButton::Look::Command, QStringLiteral("注 册"), picTop);
    cmdReg->setObjectName(QStringLiteral("cmdReg"));
    cmdReg->setGeometry(Skin::rect(6500, 145, 975, 375));
    lblSearch = label(QStringLiteral("在线游戏搜索："), picTop, Skin::rect(8460, 240, 1815, 255));
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    skey = lineEdit(QStringLiteral("skey"), QString(), picTop, Skin::rect(9990, 180, 2115, 315));
    cmdSearch = new SkinButton(SkinButton::Look::Command, QStringLiteral("搜 索"), picTop);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setGeometry(Skin::rect(12330, 135, 975, 375));
    // WebBrowser3 spans -30 to 8325 behind the login controls and starts hidden. Picture1, 615
    // wide at 7740, is created later and so stacks above the pane's right end.
    WebBrowser3 = pane(QStringLiteral("WebBrowser3"), picTop, Skin::rect(-30, -30, 8355, 855));
    WebBrowser3->hide();
    Picture1 = panel(QStringLiteral("Picture1"), picTop, Skin::rect(7740, 0, 615, 855), Skin::bandBottom());
    Picture1->hide();

    // picCenter starts at 2700, while picLeft ends at 2710, so the two framed panels overlap by 10
    // units. The later-created picCenter is drawn on top.
    picCenter = framedPanel(QStringLiteral("picCenter"), this, Skin::rect(2700, 1395, 11640, 7455));
    // WebBrowser2 is 11655 x 7440 against the panel's 11640 x 7455. It covers the right outline
    // and leaves the bottom line showing.
    WebBrowser2 = pane(QStringLiteral("WebBrowser2"), picCenter, Skin::rect(0, 0, 11655, 7440));
}

void frmMain::buildOfflinePage()
{
    const QColor page = Skin::pageColour();
    // picTJXYX (11655 x 7425 at 2670) covers nearly the same area as picCenter. Being a later
    // sibling, it stacks above picCenter and everything inside it.
    picTJXYX = panel(QStringLiteral("picTJXYX"), this, Skin::rect(2670, 1410, 11655, 7425), page);
    picTJXYX_Center = panel(QStringLiteral("picTJXYX_Center"), picTJXYX, Skin::rect(0, 0, 9735, 7425), page);
    // dragPicBase covers the same 9735 x 7425 area as picTJXYX_Center and, created later, lies on
    // top of it. It is split into dragPic (9000 x 6750 on black) and the strip picSJJ below, which
    // runs from 6750 to 6750 + 675 = 7425.
    dragPicBase = panel(QStringLiteral("dragPicBase"), picTJXYX, Skin::rect(0, 0, 9735, 7425), QColor(24, 40, 28));
    dragPic = panel(QStringLiteral("dragPic"), dragPicBase, Skin::rect(0, 0, 9000, 6750), Qt::black);
    picSJJ = panel(QStringLiteral("picSJJ"), dragPicBase, Skin::rect(0, 6750, 9735, 675), QColor(40, 64, 46));
    // The right column runs from 9735 to 11655, 1920 wide; the two play-mode boxes sit at its
    // foot, 360 apart.
    picTJXYX_Right = panel(QStringLiteral("picTJXYX_Right"), picTJXYX, Skin::rect(9735, 0, 1920, 7425), page);

    chkLBLX = checkBox(QStringLiteral("chkLBLX"), QStringLiteral("连续播放"), picTJXYX_Right, Skin::rect(120, 6660, 1680, 300), false);
    chkLBXF = checkBox(QStringLiteral("chkLBXF"), QStringLiteral("循环播放"), picTJXYX_Right, Skin::rect(120, 7020, 1680, 300), false);

    showReturn = new QLabel(picTJXYX);
    showReturn->setObjectName(QStringLiteral("showReturn"));
    // x = 9000 - 960 - 90 = 7950, so the 960-wide button ends at 8910, 90 units inside dragPic's
    // right edge. As a later child of picTJXYX it stacks above dragPicBase.
    showReturn->setGeometry(Skin::rect(9000 - 960 - 90, 60, 960, 360));
    // The pixmap is rendered after setGeometry so it takes the label's final size and the plate
    // fills showReturn exactly.
    showReturn->setPixmap(returnButtonPixmap(showReturn->size()));
    showReturn->setCursor(Qt::PointingHandCursor);

    // Parented to picLeft and created after WebBrowser1, so when it is shown it covers that pane.
    picTJXYX_Left = panel(QStringLiteral("picTJXYX_Left"), picLeft, Skin::rect(-30, 0, 2655, 7500), page);
    imgMipoview = new ClickLabel(QString(), picTJXYX_Left);
    imgMipoview->setObjectName(QStringLiteral("imgMipoview"));
    imgMipoview->setGeometry(Skin::rect(115, 6660, 2400, 660));
    imgMipoview->setToolTip(QStringLiteral("访问官方网站"));
    {
        QPixmap pm(imgMipoview->size());
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The logo square has side h = height - 8 and is drawn at (6, 4), leaving 4 px above and
        // below. The text starts at h + 14, which is 8 px past the logo's right edge at 6 + h.
        const int h = pm.height() - 8;
        Skin::paintLogo(p, QRect(6, 4, h, h));
        QFont f = p.font();
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(20, 90, 32));
        p.drawText(QRect(h + 14, 0, pm.width() - h - 14, pm.height()), Qt::AlignVCenter, QStringLiteral("mipoview"));
        // Painting is ended before the pixmap is handed to the label.
        p.end();
        imgMipoview->setPixmap(pm);
    }
    // The cast lets the connection use ClickLabel::clicked. It holds because imgMipoview was
    // created as a ClickLabel above.
    connect(static_cast<ClickLabel*>(imgMipoview), &ClickLabel::clicked, this, &frmMain::imgMipoview_Click);
}

void frmMain::buildDiyPage()
{
    const QColor page = Skin::pageColour();
    picDIYYXHJ = panel(QStringLiteral("picDIYYXHJ"), picCenter, Skin::rect(0, 0, 11640, 7455), page);
    // Frame gets 11 null slots, indexes 0 to 10. The lambda below and the download, settings and
    // upgrade pages all write slots by index without checks, so this line must run before them.
    Frame.assign(11, nullptr);
    auto frame = [this](int index, const QString& caption, QWidget* parent, const QRect& geometry) {
        auto* f = new QGroupBox(caption, parent);
        f->setObjectName(QStringLiteral("Frame%1").arg(index));
        f->setGeometry(geometry);
        Frame[size_t(index)] = f;
        return f;
    };
    QGroupBox* projects = frame(2, QStringLiteral("合集工程"), picDIYYXHJ, Skin::rect(120, 60, 2640, 7260));
    // The project list lives in the Frame2 group and stays empty until fillProjectList runs on a
    // visit to this page.
    lstZJLB = new QListWidget(projects);
    lstZJLB->setObjectName(QStringLiteral("lstZJLB"));
    lstZJLB->setGeometry(Skin::rect(120, 300, 2400, 6840));
    // Every selection change, whether by mouse or keyboard, reaches lstZJLB_Click, which opens the
    // chosen project.
    connect(lstZJLB, &QListWidget::itemSelectionChanged, this, &frmMain::lstZJLB_Click);
    frame(3, QStringLiteral("专辑信息"), picDIYYXHJ, Skin::rect(2880, 60, 5400, 3540));
    frame(4, QStringLiteral("单曲列表"), picDIYYXHJ, Skin::rect(2880, 3720, 5400, 3600));
    frame(10, QStringLiteral("单曲信息"), picDIYYXHJ, Skin::rect(8400, 60, 3120, 7260));
}

void frmMain::buildDownloadPage()
{
    // Writes Frame[1] directly, relying on buildDiyPage having already sized Frame.
    picXZFZGJ = panel(QStringLiteral("picXZFZGJ"), picCenter, Skin::rect(0, 0, 11640, 7455), Skin::pageColour());
    auto* f = new QGroupBox(QStringLiteral("游戏/视频地址解析"), picXZFZGJ);
    f->setObjectName(QStringLiteral("Frame1"));
    f->setGeometry(Skin::rect(120, 60, 11400, 7260));
    Frame[1] = f;
    chkMLSave = checkBox(QStringLiteral("chkMLSave"), QStringLiteral("自动以默认名称保存到默认下载目录"), f, Skin::rect(240, 1200, 4200, 300), false);
    chkJS = checkBox(QStringLiteral("chkJS"), QStringLiteral("监视剪贴板，自动粘贴网址"), f, Skin::rect(4680, 1200, 3300, 300), false);
    chkZJXZ = checkBox(QStringLiteral("chkZJXZ"), QStringLiteral("直接下载，无需单击“下载”按钮"), f, Skin::rect(240, 1560, 4200, 300), false);
    // chkAll and chkJoin start ticked. chkJoin is hidden, but it keeps its tick for any code that
    // reads it.
    chkAll = checkBox(QStringLiteral("chkAll"), QStringLiteral("下载所有视频分段"), f, Skin::rect(4680, 1560, 3300, 300), true);
    chkJoin = checkBox(QStringLiteral("chkJoin"), QStringLiteral("合并分段视频"), f, Skin::rect(8160, 1560, 2400, 300), true);
    chkJoin->hide();
    WebBrowserFLV = services_.webPanes->create(QStringLiteral("WebBrowserFLV"), f);
    WebBrowserFLV->setGeometry(Skin::rect(2940, 5640, 825, 285));

    cmdShowJoin = new SkinButton(SkinButton::Look::Command, QString(), f);
    cmdShowJoin->setObjectName(QStringLiteral("cmdShowJoin"));
    cmdShowJoin->setGeometry(Skin::rect(9960, 6600, 975, 375));
    // The blank button and this caption share a centre: 6600 + 375/2 = 6787.5 and 6660 + 255/2 =
    // 6787.5. The label, created later, lies on top, so clicks on the caption go to
    // lblShowJoin_Click and clicks on the button's rim go to cmdShowJoin_Click.
    auto* join = new ClickLabel(QStringLiteral("合并视频"), f);
    join->setObjectName(QStringLiteral("lblShowJoin"));
    join->setAlignment(Qt::AlignCenter);
    join->setGeometry(Skin::rect(9960, 6660, 975, 255));
    lblShowJoin = join;
    connect(cmdShowJoin, &QAbstractButton::clicked, this, &frmMain::cmdShowJoin_Click);
    connect(join, &ClickLabel::clicked, this, &frmMain::lblShowJoin_Click);
}

void frmMain::buildSettingsPanel()
{
    picXTSZ = panel(QStringLiteral("picXTSZ"), picCenter, Skin::rect(0, 0, 11640, 7455), Skin::pageColour());
    auto frame = [this](int index, const QString& caption, const QRect& geometry) {
        auto* f = new QGroupBox(caption, picXTSZ);
        f->setObjectName(QStringLiteral("Frame%1").arg(index));
        f->setGeometry(geometry);
        Frame[size_t(index)] = f;
        return f;
    };
    // Frame0 gets only chkShowLBJ here. setupSettingsPage finds this frame through chkShowLBJ's
    // parent and adds the key box and its button.
    QGroupBox* boss = frame(0, QStringLiteral("老板键—默认设置"), Skin::rect(120, 60, 11400, 1080));
    chkShowLBJ = checkBox(QStringLiteral("chkShowLBJ"), QStringLiteral("在标题栏显示老板键信息"), boss, Skin::rect(6600, 420, 3600, 300), true);

    QGroupBox* library = frame(5, QStringLiteral("绿色小合集-默认加载目录设置"), Skin::rect(120, 1260, 11400, 1740));
    label(QStringLiteral("默认目录-01："), library, Skin::rect(240, 360, 1440, 255));
    // The two fixed folders are read-only and kept only by object name. Their braced text is shown
    // as it stands; nothing here turns it into a path.
    lineEdit(QStringLiteral("txtGD01"), QStringLiteral("{程序所在目录}"), library, Skin::rect(1680, 300, 5400, 315))->setReadOnly(true);
    label(QStringLiteral("默认目录-02："), library, Skin::rect(240, 780, 1440, 255));
    lineEdit(QStringLiteral("txtGD02"), QStringLiteral("{程序所在目录}\\mip"), library, Skin::rect(1680, 720, 5400, 315))->setReadOnly(true);
    label(QStringLiteral("自定义目录："), library, Skin::rect(240, 1200, 1440, 255));
    // The custom folder starts empty, and setupSettingsPage gives it no reset button.
    txtZD01 = lineEdit(QStringLiteral("txtZD01"), QString(), library, Skin::rect(1680, 1140, 5400, 315));

    QGroupBox* diy = frame(6, QStringLiteral("DIY游戏合集-默认工程目录设置"), Skin::rect(120, 3120, 11400, 1320));
    label(QStringLiteral(" MIP生成目录："), diy, Skin::rect(240, 360, 1440, 255));
    // These start texts are what a visit shows before anything else sets the boxes. The reset
    // buttons later restore FolderSettings' design text.
    txtMip = lineEdit(QStringLiteral("txtMip"), QStringLiteral("{程序所在目录}\\mip"), diy, Skin::rect(1680, 300, 5400, 315));
    label(QStringLiteral("工程保存目录："), diy, Skin::rect(240, 780, 1440, 255));
    txtGCML = lineEdit(QStringLiteral("txtGCML"), QStringLiteral("{程序所在目录}\\pmi"), diy, Skin::rect(1680, 720, 5400, 315));

    QGroupBox* download = frame(7, QStringLiteral("下载辅助工具-默认下载目录设置"), Skin::rect(120, 4560, 11400, 900));
    label(QStringLiteral("下载保存目录："), download, Skin::rect(240, 360, 1440, 255));
    txtXZML = lineEdit(QStringLiteral("txtXZML"), QStringLiteral("{程序所在目录}\\download"), download, Skin::rect(1680, 300, 5400, 315));

    QGroupBox* assoc = frame(9, QStringLiteral("文件关联—默认设置"), Skin::rect(120, 5580, 11400, 900));
    // The association boxes start unticked; readAssociations sets them from the registry on every
    // visit to this page.
    chkMip = checkBox(QStringLiteral("chkMip"), QStringLiteral("*.mip"), assoc, Skin::rect(240, 360, 1200, 300), false);
    chkFlv = checkBox(QStringLiteral("chkFlv"), QStringLiteral("*.flv"), assoc, Skin::rect(1560, 360, 1200, 300), false);
    chkSwf = checkBox(QStringLiteral("chkSwf"), QStringLiteral("*.swf"), assoc, Skin::rect(2880, 360, 1200, 300), false);
}

void frmMain::buildUpgradePage()
{
    picZXSJ = panel(QStringLiteral("picZXSJ"), picCenter, Skin::rect(0, 0, 11640, 7455), Skin::pageColour());
    auto* f = new QGroupBox(QStringLiteral("在线升级"), picZXSJ);
    f->setObjectName(QStringLiteral("Frame8"));
    f->setGeometry(Skin::rect(120, 60, 11400, 7260));
    Frame[8] = f;
    label(QStringLiteral("当前版本："), f, Skin::rect(1680, 1080, 1290, 225));
    // The local version and its release time are fixed text. The new-version labels start empty
    // and are reachable only through their object names.
    lblLocalVersion = label(QStringLiteral("dereverV1.1正式版"), f, Skin::rect(2970, 1080, 4965, 225));
    lblLocalVersion->setObjectName(QStringLiteral("lblLocalVersion"));
    label(QStringLiteral("发布时间："), f, Skin::rect(1680, 1770, 1290, 225));
    label(QStringLiteral("2011-4-22"), f, Skin::rect(3000, 1770, 2085, 225))->setObjectName(QStringLiteral("lblFBTime"));
    label(QStringLiteral("最新版本："), f, Skin::rect(1680, 3810, 1290, 225));
    label(QString(), f, Skin::rect(2970, 3810, 4245, 225))->setObjectName(QStringLiteral("lblNewVersion"));
    label(QStringLiteral("发布时间："), f, Skin::rect(1680, 4500, 1290, 225));
    label(QString(), f, Skin::rect(3000, 4500, 2085, 225))->setObjectName(QStringLiteral("lblNewTime"));
    cmdUpdate = new SkinButton(SkinButton::Look::Command, QString(), f);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdUpdate->setGeometry(Skin::rect(1470, 2760, 975, 375));
    auto* update = new ClickLabel(QStringLiteral("升级检测"), f);
    update->setObjectName(QStringLiteral("lblUpdate"));
    update->setAlignment(Qt::AlignCenter);
    // The caption is centred on the blank button, 2760 + 187.5 = 2820 + 127.5 = 2947.5. Both
    // clicks lead to cmdUpdate_Click.
    update->setGeometry(Skin::rect(1470, 2820, 975, 255));
    lblUpdate = update;
    connect(cmdUpdate, &QAbstractButton::clicked, this, &frmMain::cmdUpdate_Click);
    connect(update, &ClickLabel::clicked, this, &frmMain::cmdUpdate_Click);
}

void frmMain::buildAboutPage()
{
    picGY = panel(QStringLiteral("picGY"), picCenter, Skin::rect(0, 0, 11640, 7455), Skin::pageColour());
    auto* image = new ClickLabel(QString(), picGY);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(Skin::rect(1200, 1200, 1440, 1440));
    // The pixmap is built at the label's scaled width, so the square logo fills the square label.
    image->setPixmap(logoPixmap(image->width()));
    Image1 = image;

    auto* name = label(QStringLiteral("mipoview 小游戏播放器"), picGY, Skin::rect(3000, 1260, 7200, 480));
    QFont big = name->font();
    big.setPixelSize(22);
    big.setBold(true);
    name->setFont(big);
    label(QStringLiteral("dereverV1.1正式版"), picGY, Skin::rect(3000, 1860, 7200, 300));
    auto* about = label(QStringLiteral("脱机收藏与播放 Flash 小游戏和 FLV 视频，制作与播放 mip 游戏合集，"
                                       "在线浏览小游戏网站，下载与合并视频。"),
                        picGY, Skin::rect(3000, 2280, 7800, 720));
    about->setWordWrap(true);

    label(QStringLiteral("官方网站："), picGY, Skin::rect(3000, 3300, 1200, 300));
    // The link shows the text from platform::SiteAddress(); the underline comes from the style
    // sheet, not from a rich-text link.
    auto* link = new ClickLabel(platform::SiteAddress(), picGY);
    link->setObjectName(QStringLiteral("lblOpenURL"));
    link->setGeometry(Skin::rect(4200, 3300, 6000, 300));
    link->setStyleSheet(QStringLiteral("color: #1a5e2a; text-decoration: underline;"));
    lblOpenURL = link;
    auto* visit = new ClickLabel(QStringLiteral("访问官方网站，获取更多小游戏与合集"), picGY);
    visit->setObjectName(QStringLiteral("Label34"));
    visit->setGeometry(Skin::rect(3000, 3780, 7200, 300));
    Label34 = visit;
    // Each of the three clickables has its own handler, although two of them lead the user to the
    // site.
    connect(link, &ClickLabel::clicked, this, &frmMain::lblOpenURL_Click);
    connect(image, &ClickLabel::clicked, this, &frmMain::Image1_Click);
    connect(visit, &ClickLabel::clicked, this, &frmMain::Label34_Click);
}

// Hides WebBrowser2 first, then shows only those of the seven panels equal to shown or shownToo
// and hides the rest. A null shownToo matches none of them, so a one-argument call shows a single
// panel. Example: setPanels(picTJXYX, picTJXYX_Left) shows those two and hides the other five.
void frmMain::setPanels(QWidget* shown, QWidget* shownToo)
{
    // In this order on every switch.
    WebBrowser2->setVisible(false);
    for (QWidget* w : {picTJXYX, picTJXYX_Left, picDIYYXHJ, picXZFZGJ, picXTSZ, picZXSJ, picGY})
        w->setVisible(w == shown || w == shownToo);
}

void frmMain::ShowPage(const QString& title)
{
    // Titles are compared exactly. A title matching no branch leaves every panel as it is.
    if (title == QStringLiteral("在线小游戏")) {
        lblSearch->setText(QStringLiteral("在线游戏搜索："));
        // The online page does not use setPanels: it shows WebBrowser2 and hides all seven panels
        // itself.
        WebBrowser2->setVisible(true);
        // qorStartFile gates a one-time navigation of WebBrowser1 to the site's tree page.
        // Clearing it keeps later visits from reloading that pane.
        if (qorStartFile) {
            WebBrowser1->Navigate(siteUrl(QStringLiteral("/zodirezo/mipotree.htm")));
            qorStartFile = false;
        }
        for (QWidget* w : {picTJXYX, picTJXYX_Left, picDIYYXHJ, picXZFZGJ, picXTSZ, picZXSJ, picGY})
            w->setVisible(false);
    } else if (title == QStringLiteral("脱机小游戏")) {
        setPanels(picTJXYX, picTJXYX_Left);
        // raise() lifts picTJXYX above its siblings, including picCenter with its content, before
        // the library is rebuilt.
        picTJXYX->raise();
        rebuildLibrary();
    } else if (title == QStringLiteral("DIY游戏合集")) {
        // The list is refilled before the panel shows, so each visit reflects the pmi folder as it
        // is at that moment.
        fillProjectList();
        setPanels(picDIYYXHJ);
    } else if (title == QStringLiteral("下载辅助工具")) {
        setPanels(picXZFZGJ);
    } else if (title == QStringLiteral("系统设置")) {
        // Association ticks are reread from the registry before the panel appears, so changes made
        // outside the program show up.
        readAssociations();
        setPanels(picXTSZ);
    } else if (title == QStringLiteral("在线升级")) {
        setPanels(picZXSJ);
    } else if (title == QStringLiteral("关于")) {
        setPanels(picGY);
    }
}

void frmMain::fillProjectList()
{
    // Scans the pmi folder under the program's folder. The list is cleared before the new entries
    // go in, so repeated visits never stack duplicates.
    const QStringList files = ProjectList::scan(platform::AppPaths::programPath(QStringLiteral("pmi")));
    lstZJLB->clear();
    lstZJLB->addItems(ProjectList::entries(files));
}

void frmMain::lstZJLB_Click()
{
    // Returns when there is no current item or it is not selected, as after the list has been
    // cleared.
    const QListWidgetItem* chosen = lstZJLB->currentItem();
    if (!chosen || !chosen->isSelected())
        return;
    // Only the name after the number counts; the number's form does not matter.
    const QString name = chosen->text().section(QStringLiteral("、"), 1);
    // The name is resolved to a file in the same pmi folder and stored in qorZJName before
    // imgOpen_Click runs.
    qorZJName = ProjectList::fileFor(platform::AppPaths::programPath(QStringLiteral("pmi")), name);
    imgOpen_Click();
}

void frmMain::imgOpen_Click()
{
    // Opening a project belongs to the DIY editor.
}

void frmMain::readAssociations()
{
    // Read again on every visit; a box is ticked only when the type's icon
    // entry names this very program (moved or renamed, it unticks).
    const std::pair<QString, QCheckBox*> boxes[] = {
        {QStringLiteral(".mip"), chkMip}, {QStringLiteral(".flv"), chkFlv}, {QStringLiteral(".swf"), chkSwf}};
    // For each of the three extensions, every type with that extension sets the box. If no type
    // matches, the box keeps its current tick.
    for (const auto& [extension, box] : boxes) {
        for (const FileAssociations::Type& type : FileAssociations::types())
            if (type.extension == extension)
                box->setChecked(FileAssociations::isAssociated(platform::Registry::current(), type));
    }
}

} // namespace mipo::app
