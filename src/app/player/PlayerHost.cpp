// Player host, view and play modes.
#include "app/player/PlayerHost.h"

#include "app/player/PlayModeBoxes.h"
#include "app/player/PlayerDrop.h"
#include "app/player/PlayerFlashVars.h"
#include "app/player/PlayerMovieFile.h"
#include "app/window/ClickLabel.h"
#include "app/window/PageWidgets.h"
#include "app/window/ShapeMe.h"
#include "app/window/Skin.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/media/PlayerMovieControl.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>

namespace mipo::app {

namespace {

const QString& kFlashPlayer = kFlashPlayerName;
const QString kLeaveFullScreen =
    QStringLiteral("<invoke name=\"qorVb2Flash\" returntype=\"xml\"><arguments><string>fulloff</string></arguments></invoke>");

// Clicks on a plain picture box, such as the shaped return button.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> onClick)
        : QObject(parent)
        , onClick_(std::move(onClick))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            onClick_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onClick_;
};

enum class Icon { Max, Wide, Window, Full, Continuous, Loop };
constexpr int IconSize = 19;

// The view and play-mode pictures of the band under the player; a lit
// picture marks a ticked play mode.
QPixmap iconPixmap(Icon icon, bool lit)
{
    const int s = 24; // drawn on a 24-unit grid
    QPixmap pm(IconSize, IconSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(double(IconSize) / s, double(IconSize) / s);
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? QColor(255, 214, 64) : QColor(226, 244, 226));
    p.drawRoundedRect(QRectF(1, 1, s - 2, s - 2), 5, 5);
    QPen pen(QColor(24, 86, 34), 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case Icon::Max:
        p.drawRect(QRectF(7, 7, 10, 10));
        p.drawLine(QPointF(4, 4), QPointF(8, 8));
        p.drawLine(QPointF(20, 20), QPointF(16, 16));
        break;
    case Icon::Wide: p.drawRect(QRectF(4, 8, 16, 8)); break;
    case Icon::Window:
        p.drawRect(QRectF(5, 6, 14, 12));
        p.drawLine(QPointF(5, 9), QPointF(19, 9));
        break;
    case Icon::Full:
        for (auto [x, y, dx, dy] : {std::array{5, 5, 1, 1}, {19, 5, -1, 1}, {5, 19, 1, -1}, {19, 19, -1, -1}}) {
            p.drawLine(QPointF(x, y), QPointF(x + 4 * dx, y));
            p.drawLine(QPointF(x, y), QPointF(x, y + 4 * dy));
        }
        break;
    case Icon::Continuous: {
        p.setBrush(QColor(24, 86, 34));
        QPainterPath a;
        a.moveTo(5, 7);
        a.lineTo(11, 12);
        a.lineTo(5, 17);
        a.closeSubpath();
        a.moveTo(12, 7);
        a.lineTo(18, 12);
        a.lineTo(12, 17);
        a.closeSubpath();
        p.drawPath(a);
        break;
    }
    case Icon::Loop:
        p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 300 * 16);
        p.setBrush(QColor(24, 86, 34));
        p.drawPolygon(QPolygonF({QPointF(16, 3), QPointF(20, 8), QPointF(14, 9)}));
        break;
    }
    return pm;
}

QSize screenTwips(const QWidget& w)
{
    const QScreen* screen = w.screen();
    const QSize px = screen ? screen->geometry().size() : QSize(1024, 768);
    return {platform::twips(px.width()), platform::twips(px.height())};
}

// The return button of the enlarged views: a rounded plate on black, whose
// black corners start-up cuts away.
QPixmap returnButtonPixmap(const QSize& size)
{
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

PlayerHost::PlayerHost(std::shared_ptr<platform::FlashControlFactory> flash, const OfflineFrames& frames, QWidget* window)
    : QObject(window)
    , flash_(std::move(flash))
    , frames_(frames)
    , window_(window)
    , playModes_(std::make_unique<PlayModeBoxes>())
    , retiredControls_(std::make_unique<QObject>())
{
    setObjectName(QStringLiteral("PlayerHost"));
    dragPic_ = makePanel(QStringLiteral("dragPic"), frames_.dragPicBase, platform::pxRect(0, 0, 9000, 6750), Qt::black);
    picSJJ_ = makePanel(QStringLiteral("picSJJ"), frames_.dragPicBase, platform::pxRect(0, 6750, 9735, 675), QColor(40, 64, 46));

    showReturn_ = new QLabel(frames_.picTJXYX);
    showReturn_->setObjectName(QStringLiteral("showReturn"));
    showReturn_->setGeometry(platform::pxRect(9000 - 960 - 90, 60, 960, 360));
    showReturn_->setPixmap(returnButtonPixmap(showReturn_->size()));
    showReturn_->setCursor(Qt::PointingHandCursor);
    showReturn_->installEventFilter(new ClickFilter(showReturn_, [this] { showReturn_Click(); }));

    buildBand();

    // The played item's introduction: a read-only text box in the middle of
    // the band, between the view buttons and the library's play modes, so it
    // stays readable while the item plays without covering it.
    qorDSJS_ = new QPlainTextEdit(picSJJ_);
    qorDSJS_->setObjectName(QStringLiteral("qorDSJS"));
    qorDSJS_->setReadOnly(true);
    qorDSJS_->setFrameShape(QFrame::NoFrame);
    qorDSJS_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    qorDSJS_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    qorDSJS_->setGeometry(206, 2, picSJJ_->width() - 96 - 6 - 206, picSJJ_->height() - 4);
    QFont small = window_->font();
    small.setPixelSize(11);
    qorDSJS_->setFont(small);
    qorDSJS_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgb(28, 46, 33); color: #e8f5e9; }"));
    qorDSJS_->hide();
}

PlayerHost::~PlayerHost() = default;

void PlayerHost::buildBand()
{
    // The left end of the band under the player: the four views above, the
    // two play modes below; the library's play modes at the right end.
    struct Entry {
        const char* imageName;
        const char* labelName;
        QString caption;
        Icon icon;
        void (PlayerHost::*click)();
    };
    const Entry entries[] = {
        {"showMax", "lblMax", QStringLiteral("放 大"), Icon::Max, &PlayerHost::showMax_Click},
        {"showWide", "lblWide", QStringLiteral("宽 屏"), Icon::Wide, &PlayerHost::showWide_Click},
        {"showWin", "lblWindow", QStringLiteral("窗 口"), Icon::Window, &PlayerHost::showWin_Click},
        {"showFull", "lblFull", QStringLiteral("全 屏"), Icon::Full, &PlayerHost::showFull_Click},
        {"showLX", "lblLX", QStringLiteral("连续"), Icon::Continuous, &PlayerHost::showLX_Click},
        {"showXF", "lblXF", QStringLiteral("循环"), Icon::Loop, &PlayerHost::showXF_Click},
    };
    QFont small = window_->font();
    small.setPixelSize(11);
    for (int i = 0; i < 6; ++i) {
        const Entry& e = entries[i];
        const int x = 4 + (i % 4) * 49, y = i < 4 ? 2 : 23;
        auto* image = new ClickLabel(QString(), picSJJ_);
        image->setObjectName(QString::fromLatin1(e.imageName));
        image->setGeometry(x, y, IconSize, IconSize);
        image->setPixmap(iconPixmap(e.icon, false));
        image->setCursor(Qt::PointingHandCursor);
        auto* label = new ClickLabel(e.caption, picSJJ_);
        label->setObjectName(QString::fromLatin1(e.labelName));
        label->setGeometry(x + IconSize + 2, y, 28, IconSize);
        label->setFont(small);
        label->setCursor(Qt::PointingHandCursor);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Skin::textOnDark());
        label->setPalette(pal);
        connect(image, &ClickLabel::clicked, this, e.click);
        connect(label, &ClickLabel::clicked, this, e.click);
        if (e.icon == Icon::Continuous)
            showLX_ = image;
        else if (e.icon == Icon::Loop)
            showXF_ = image;
    }

    // The collection's play modes have no caption of their own: the toggles stand for them.
    auto hiddenBox = [this](const char* name) {
        auto* box = new QCheckBox(picSJJ_);
        box->setObjectName(QString::fromLatin1(name));
        box->hide();
        return box;
    };
    chkLX_ = hiddenBox("chkLX");
    chkXF_ = hiddenBox("chkXF");
    // The library's play modes close the band on the right.
    const int rowHeight = picSJJ_->height() / 2;
    auto libraryBox = [&](const char* name, const QString& caption, int row) {
        auto* box = new QCheckBox(caption, picSJJ_);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(picSJJ_->width() - 96, row * rowHeight + 2, 94, rowHeight - 2);
        // The page colour behind the ordinary dark text, as every check box of the pages.
        paintPageColour(box);
        return box;
    };
    chkLBLX_ = libraryBox("chkLBLX", QStringLiteral("连续播放"), 0);
    chkLBXF_ = libraryBox("chkLBXF", QStringLiteral("循环播放"), 1);

    const std::pair<QCheckBox*, PlayModeBoxes::Box> boxes[] = {{chkLX_, PlayModeBoxes::LX},
                                                               {chkXF_, PlayModeBoxes::XF},
                                                               {chkLBLX_, PlayModeBoxes::LBLX},
                                                               {chkLBXF_, PlayModeBoxes::LBXF}};
    for (auto [box, which] : boxes) {
        playModes_->set(which, box->isChecked() ? 1 : 0);
        connect(box, &QCheckBox::toggled, this, [this, which = which](bool on) { playModeBoxClicked(which, on); });
    }
    playModes_->changed = [this](PlayModeBoxes::Box which, int value) {
        QCheckBox* box = which == PlayModeBoxes::LX ? chkLX_
            : which == PlayModeBoxes::XF            ? chkXF_
            : which == PlayModeBoxes::LBLX          ? chkLBLX_
                                                    : chkLBXF_;
        const bool was = std::exchange(syncingPlayModes_, true);
        box->setChecked(value == 1);
        syncingPlayModes_ = was;
    };
    showPlayModes();
}

void PlayerHost::startEarly(const QString& startFile)
{
    // A game's page is not started here: the page's files come through this
    // thread, busy building the window, and an early page measured slower.
    if (!startsWithVideo(startFile))
        return;
    // The media player's threads load the decoders while the window is
    // built, holding the dynamic loader's lock for tens of milliseconds; the
    // window's first picture in a plug-in format would wait that long to load
    // the image plug-ins. They load now: asked about bytes of no format,
    // the reader loads every one of them.
    QBuffer nothing;
    nothing.open(QIODevice::ReadOnly);
    (void)QImageReader(&nothing).canRead();
    platform::PlayerMovieControl::preload(startFile);
}

bool PlayerHost::startsWithVideo(const QString& startFile)
{
    return startFile.right(4).toLower() == QLatin1String(".flv");
}

void PlayerHost::resetForStartUp()
{
    fullScreenMode_ = false;
    showReturn_->hide();
    // The return button's black corners become holes.
    ShapeMe(0, true, nullptr, showReturn_);
}

// ---- the player movie and the control ----

void PlayerHost::startUpPlayer()
{
    // A fresh private file in this run's own folder.
    swfMovie_ = PlayerMovieFile::createForThisRun();
    swfFile_ = swfMovie_ ? swfMovie_->path() : QString();

    createFlashPlayer(kPlayerMovieProgId);
    if (!ctrl_)
        return;
    ctrl_->setContainer(dragPic_);
    ctrl_->setVisible(true);
    ctrl_->setWidth(0);
    ctrl_->setHeight(0);
    ctrl_->LoadMovie(0, swfFile_);
    ctrl_->setBackgroundColor(-1);
    ctrl_->setMenu(false);
}

void PlayerHost::createFlashPlayer(const QString& progId)
{
    removeFlashPlayer();
    if (!flash_)
        return;
    ctrl_ = flash_->create(progId, kFlashPlayer, window_);
    if (!ctrl_)
        return;
    connect(ctrl_.get(), &platform::FlashControl::ObjectEvent, this, &PlayerHost::ObjectEvent);
    connect(ctrl_.get(), &platform::FlashControl::ObjectEvent, this, &PlayerHost::playerEvent);
}

void PlayerHost::removeFlashPlayer()
{
    platform::retireFlashControl(std::move(ctrl_), this, retiredControls_.get());
}

void PlayerHost::removeFailedPlayer()
{
    if (ctrl_ && ctrl_->showing() == platform::FlashControl::Showing::Message)
        removeFlashPlayer();
}

void PlayerHost::restoreDesktop()
{
    if (window_->windowState() & Qt::WindowFullScreen)
        window_->setWindowState(window_->windowState() & ~Qt::WindowFullScreen);
    // Nothing runs the event loop after this: removed controls go now.
    qDeleteAll(retiredControls_->children());
    swfMovie_.reset();
}

void PlayerHost::GotADrop(const QString& files, const QString& titles, QWidget* window)
{
    Q_UNUSED(window); // the control always goes into this window's player area
    PlayerDrop drop;
    drop.create = [this](const QString& progId) {
        createFlashPlayer(progId);
        return ctrl_.get();
    };
    drop.place = [this](platform::FlashControl& c) {
        c.setContainer(dragPic_);
        c.setLeft(0);
        c.setTop(0);
        c.setHeight(platform::twips(dragPic_->height()));
        c.setWidth(platform::twips(dragPic_->width()));
    };
    drop.owner = dragPic_;
    drop.playerMovie = swfFile_;
    if (drop.play(files, titles) && ctrl_)
        connect(ctrl_.get(), &platform::FlashControl::firstFrameShown, this, [this, files] { emit played(files); },
                Qt::SingleShotConnection);
}

void PlayerHost::playerEvent(const QString& eventName, const QStringList& values)
{
    // The other reports drive continuous play (the window's ctrl_ObjectEvent); these two are the views'.
    if (eventName != QLatin1String("FSCommand"))
        return;
    const QString report = values.value(1);
    if (report == QLatin1String("FullScreenOnShape"))
        showFull_Click();
    else if (report == QLatin1String("FullScreenOffShape"))
        showReturn_Click();
}

void PlayerHost::showItemIntroduction(const QString& text)
{
    qorDSJS_->setPlainText(text);
    qorDSJS_->setVisible(!text.trimmed().isEmpty());
}

QString PlayerHost::itemIntroduction() const
{
    return qorDSJS_->toPlainText();
}

void PlayerHost::setReturnVisible(bool visible)
{
    showReturn_->setVisible(visible);
}

void PlayerHost::raiseReturn()
{
    showReturn_->raise();
}

void PlayerHost::setPlayerShown(bool shown)
{
    frames_.dragPicBase->setVisible(shown);
}

PlayModes PlayerHost::playModes() const
{
    PlayModes modes;
    modes.chkLX = chkLX_->isChecked();
    modes.chkXF = chkXF_->isChecked();
    modes.chkLBXF = chkLBXF_->isChecked();
    modes.chkLBLX = chkLBLX_->isChecked();
    return modes;
}

// ---- view modes ----

PlayerLayout PlayerHost::currentLayout() const
{
    // The panel geometry as the widgets stand, for the views that build on it.
    PlayerLayout l;
    const QRect g = frames_.picTJXYX->geometry();
    l.picTJXYX = {platform::twips(g.x()), platform::twips(g.y()), platform::twips(g.width()), platform::twips(g.height())};
    l.centerWidth = platform::twips(frames_.picTJXYX_Center->width());
    l.centerHeight = platform::twips(frames_.picTJXYX_Center->height());
    l.baseWidth = platform::twips(frames_.dragPicBase->width());
    l.baseHeight = platform::twips(frames_.dragPicBase->height());
    l.dragWidth = platform::twips(dragPic_->width());
    l.dragHeight = platform::twips(dragPic_->height());
    l.leftVisible = !frames_.picTJXYX_Left->isHidden();
    l.rightVisible = !frames_.picTJXYX_Right->isHidden();
    l.bandVisible = !picSJJ_->isHidden();
    l.returnVisible = !showReturn_->isHidden();
    return l;
}

void PlayerHost::applyLayout(const PlayerLayout& l)
{
    frames_.picTJXYX->setGeometry(platform::pxRect(l.picTJXYX.left, l.picTJXYX.top, l.picTJXYX.width, l.picTJXYX.height));
    frames_.picTJXYX_Center->resize(platform::px(l.centerWidth), platform::px(l.centerHeight));
    frames_.dragPicBase->resize(platform::px(l.baseWidth), platform::px(l.baseHeight));
    dragPic_->resize(platform::px(l.dragWidth), platform::px(l.dragHeight));
    frames_.picTJXYX_Left->setVisible(l.leftVisible);
    frames_.picTJXYX_Right->setVisible(l.rightVisible);
    picSJJ_->setVisible(l.bandVisible);
    if (l.returnVisible) {
        const TwipRect r =
            ViewModes::returnButton(l.dragWidth, platform::twips(showReturn_->width()), platform::twips(showReturn_->height()));
        showReturn_->move(platform::px(r.left), platform::px(r.top));
        showReturn_->show();
        showReturn_->raise();
    } else {
        showReturn_->hide();
    }
    emit viewChanged();
}

void PlayerHost::fit()
{
    if (!ctrl_)
        return;
    ctrl_->setWidth(platform::twips(dragPic_->width()));
    ctrl_->setHeight(platform::twips(dragPic_->height()));
}

void PlayerHost::showMax_Click()
{
    applyLayout(ViewModes::enlarged(currentLayout()));
    fit();
}

void PlayerHost::showWide_Click()
{
    applyLayout(ViewModes::wide(platform::twips(frames_.picTJXYX_Right->width())));
    fit();
}

void PlayerHost::showWin_Click()
{
    applyLayout(ViewModes::windowed(currentLayout()));
    frames_.picTJXYX->raise();
    fit();
}

void PlayerHost::showFull_Click()
{
    QWidget& w = *window_;
    if (!fullScreenMode_)
        beforeFullScreen_ = currentLayout();
    // The window's size is fixed while it is a window; the screen's size is not its own.
    w.setMinimumSize(0, 0);
    w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Without a window manager nobody acts on the full-screen state: cover
    // the screen ourselves. First, since a new geometry drops that state.
    if (const QScreen* s = w.screen(); s && w.isVisible() && w.geometry() != s->geometry())
        w.setGeometry(s->geometry());
    // The window manager's own full-screen state covers panels and task bars,
    // and gives them back by itself should the program end without leaving it.
    if (!(w.windowState() & Qt::WindowFullScreen))
        w.setWindowState(w.windowState() | Qt::WindowFullScreen);
    fullScreenMode_ = true;
    const QSize screen = screenTwips(w);
    PlayerLayout l = ViewModes::fullScreen(currentLayout(), screen.width(), screen.height());
    // The panel keeps the place it would have in a window whose edges lie
    // just outside the screen, as a window moved there would show it.
    const TwipRect window = ViewModes::fullScreenWindow(screen.width(), screen.height());
    l.picTJXYX.left += window.left;
    l.picTJXYX.top += window.top;
    applyLayout(l);
    frames_.picTJXYX->raise();
    showReturn_->raise();
    fit();
}

void PlayerHost::showReturn_Click()
{
    QWidget& w = *window_;
    if (fullScreenMode_) {
        if (w.windowState() & Qt::WindowFullScreen)
            w.setWindowState(w.windowState() & ~Qt::WindowFullScreen);
        if (!flagSkin_) {
            const QSize screen = screenTwips(w);
            const TwipRect r = ViewModes::returnedWindow(screen.width(), screen.height());
            w.setFixedSize(platform::px(r.width), platform::px(r.height));
            w.setGeometry(platform::pxRect(r.left, r.top, r.width, r.height));
        }
        fullScreenMode_ = false;
    }
    const PlayerLayout normal = ViewModes::normal();
    dragPic_->resize(platform::px(normal.dragWidth), platform::px(normal.dragHeight));
    if (flashPlayerExists()) {
        fit();
        ctrl_->CallFunction(kLeaveFullScreen);
    }
    applyLayout(normal);
}

bool PlayerHost::leaveFullScreen()
{
    if (!fullScreenMode_)
        return false;
    const PlayerLayout before = beforeFullScreen_;
    showReturn_Click();
    applyLayout(before);
    fit();
    return true;
}

// ---- play modes ----

void PlayerHost::playModeBoxClicked(int box, bool ticked)
{
    if (syncingPlayModes_)
        return;
    playModes_->set(PlayModeBoxes::Box(box), ticked ? 1 : 0);
    showPlayModes();
}

void PlayerHost::showPlayModes()
{
    showLX_->setPixmap(iconPixmap(Icon::Continuous, chkLX_->isChecked()));
    showXF_->setPixmap(iconPixmap(Icon::Loop, chkXF_->isChecked()));
}

void PlayerHost::showLX_Click()
{
    playModes_->showLX_Click();
    showPlayModes();
}

void PlayerHost::showXF_Click()
{
    playModes_->showXF_Click();
    showPlayModes();
}

void PlayerHost::chkLX_Click()
{
    playModeBoxClicked(PlayModeBoxes::LX, chkLX_->isChecked());
}
void PlayerHost::chkXF_Click()
{
    playModeBoxClicked(PlayModeBoxes::XF, chkXF_->isChecked());
}
void PlayerHost::chkLBLX_Click()
{
    playModeBoxClicked(PlayModeBoxes::LBLX, chkLBLX_->isChecked());
}
void PlayerHost::chkLBXF_Click()
{
    playModeBoxClicked(PlayModeBoxes::LBXF, chkLBXF_->isChecked());
}

} // namespace mipo::app
