// Player host, view and play modes.
#include "app/window/frmMain.h"

#include "app/window/ClickLabel.h"
#include "app/player/PlayModeBoxes.h"
#include "app/player/PlayerFlashVars.h"
#include "app/player/PlayerMovieFile.h"
#include "app/window/Skin.h"
#include "app/player/ViewModes.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace mipo::app {

namespace {

// Object name given to each control the flash service creates in createFlashPlayer.
const QString kFlashPlayer = QStringLiteral("flashplayer");
// Class id for the player movie, which plays dropped videos, sounds, pictures and item lists;
// kGameProgId serves a dropped .swf, which is loaded as it is.
const QString kPlayerMovieProgId = QStringLiteral("ShockwaveFlash.ShockwaveFlash.10");
const QString kGameProgId = QStringLiteral("ShockwaveFlash.ShockwaveFlash");
// Call text that showReturn_Click sends to the loaded movie through CallFunction when the view
// leaves full screen.
const QString kLeaveFullScreen = QStringLiteral(
    "<invoke name=\"qorVb2Flash\" returntype=\"xml\"><arguments><string>fulloff</string></arguments></invoke>");

// Converts widget pixels to the twips that the control and ViewModes work in; with
// Skin::kTwipsPerPixel equal to k, a 100-pixel width becomes 100·k twips.
int twips(int pixels) { return pixels * Skin::kTwipsPerPixel; }

// Clicks on a plain picture box, such as the shaped return button.
class ClickFilter : public QObject {
public:
    // The filter is made a child of the widget it watches, so it is deleted together with that
    // widget.
    ClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), onClick_(std::move(onClick)) {}

protected:
    // Every left-button release is consumed and calls the callback, with no earlier press
    // required; all other events pass on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            onClick_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onClick_;
};

enum class Icon { Max, Wide, Window, Full, Continuous, Loop };
// Pixel edge of each square picture in the band; also sets the height of the captions.
constexpr int IconSize = 19;

// The view and play-mode pictures of the band under the player; a lit
// picture marks a ticked play mode.
QPixmap iconPixmap(Icon icon, bool lit)
{
    // Shapes are laid out on a 24-unit grid that is scaled by 19/24 onto the pixmap, so every
    // coordinate below is in grid units.
    const int s = 24; // drawn on a 24-unit grid
    QPixmap pm(IconSize, IconSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(double(IconSize) / s, double(IconSize) / s);
    p.setPen(Qt::NoPen);
    // A lit (ticked) mode gets a yellow background, any other picture pale green; the strokes are
    // dark green in both cases.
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
    case Icon::Wide:
        p.drawRect(QRectF(4, 8, 16, 8));
        break;
    case Icon::Window:
        p.drawRect(QRectF(5, 6, 14, 12));
        p.drawLine(QPointF(5, 9), QPointF(19, 9));
        break;
    case Icon::Full:
        // Each tuple is a corner point followed by the direction pointing inward; the two 4-unit
        // arms drawn from each corner form the four brackets.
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
        // Qt measures angles in sixteenths of a degree, so the arc starts at 30° and spans 300°,
        // which leaves a 60° gap on the right; the filled arrowhead sits near the arc's start.
        p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 300 * 16);
        p.setBrush(QColor(24, 86, 34));
        p.drawPolygon(QPolygonF({QPointF(16, 3), QPointF(20, 8), QPointF(14, 9)}));
        break;
    }
    return pm;
}

// The panel geometry as the widgets stand, for the views that build on it.
PlayerLayout currentLayout(const frmMain& w)
{
    // Pixel geometry is converted to twips so that ViewModes can derive a new layout from it;
    // applyLayout converts the result back to pixels.
    PlayerLayout l;
    const QRect g = w.picTJXYX->geometry();
    l.picTJXYX = {twips(g.x()), twips(g.y()), twips(g.width()), twips(g.height())};
    l.centerWidth = twips(w.picTJXYX_Center->width());
    l.centerHeight = twips(w.picTJXYX_Center->height());
    l.baseWidth = twips(w.dragPicBase->width());
    l.baseHeight = twips(w.dragPicBase->height());
    l.dragWidth = twips(w.dragPic->width());
    l.dragHeight = twips(w.dragPic->height());
    // isHidden reports the widget's own hide state and ignores its parents, so a panel inside a
    // hidden parent still counts as visible.
    l.leftVisible = !w.picTJXYX_Left->isHidden();
    l.rightVisible = !w.picTJXYX_Right->isHidden();
    l.bandVisible = !w.picSJJ->isHidden();
    l.returnVisible = !w.showReturn->isHidden();
    return l;
}

QSize screenTwips(const QWidget& w)
{
    const QScreen* screen = w.screen();
    // A widget that has no screen falls back to 1024×768 pixels.
    const QSize px = screen ? screen->geometry().size() : QSize(1024, 768);
    return {twips(px.width()), twips(px.height())};
}

} // namespace

void frmMain::setupPlayerArea()
{
    // This must exist before any control is removed, because removeFlashPlayer reparents old
    // controls into it.
    retiredControls_ = std::make_unique<QObject>();
    playModes_ = std::make_shared<PlayModeBoxes>();

    // The return button is a plain picture, so its clicks reach showReturn_Click only through
    // ClickFilter.
    showReturn->installEventFilter(new ClickFilter(showReturn, [this] { showReturn_Click(); }));

    // The left end of the band under the player (the item's introduction
    // and the library's play modes take the rest): the four views above,
    // the two play modes below.
    struct Entry {
        // Addresses of the frmMain member pointers that receive the new picture and caption.
        QLabel** image;
        QLabel** label;
        const char* imageName;
        const char* labelName;
        QString caption;
        Icon icon;
        // The slot that both the picture and the caption call.
        void (frmMain::*click)();
    };
    const Entry entries[] = {
        {&showMax, &lblMax, "showMax", "lblMax", QStringLiteral("放 大"), Icon::Max, &frmMain::showMax_Click},
        {&showWide, &lblWide, "showWide", "lblWide", QStringLiteral("宽 屏"), Icon::Wide, &frmMain::showWide_Click},
        {&showWin, &lblWindow, "showWin", "lblWindow", QStringLiteral("窗 口"), Icon::Window, &frmMain::showWin_Click},
        {&showFull, &lblFull, "showFull", "lblFull", QStringLiteral("全 屏"), Icon::Full, &frmMain::showFull_Click},
        {&showLX, &lblLX, "showLX", "lblLX", QStringLiteral("连续"), Icon::Continuous, &frmMain::showLX_Click},
        {&showXF, &lblXF, "showXF", "lblXF", QStringLiteral("循环"), Icon::Loop, &frmMain::showXF_Click},
    };
    QFont small = font();
    small.setPixelSize(11);
    for (int i = 0; i < 6; ++i) {
        const Entry& e = entries[i];
        // The four views fill the top row, 49 pixels apart, and the two play modes wrap to a
        // second row; for example, i = 5 gives x = 4 + 1·49 = 53 and y = 23.
        const int x = 4 + (i % 4) * 49, y = i < 4 ? 2 : 23;
        auto* image = new ClickLabel(QString(), picSJJ);
        image->setObjectName(QString::fromLatin1(e.imageName));
        image->setGeometry(x, y, IconSize, IconSize);
        // Pictures start unlit; the showPlayModes call at the end lights the ticked modes.
        image->setPixmap(iconPixmap(e.icon, false));
        image->setCursor(Qt::PointingHandCursor);
        auto* label = new ClickLabel(e.caption, picSJJ);
        label->setObjectName(QString::fromLatin1(e.labelName));
        // The caption sits 2 pixels to the right of its 19-pixel picture and is 28 pixels wide.
        label->setGeometry(x + IconSize + 2, y, 28, IconSize);
        label->setFont(small);
        label->setCursor(Qt::PointingHandCursor);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Skin::textOnDark());
        label->setPalette(pal);
        // The picture and the caption call the same slot, so a click on either one works.
        connect(image, &ClickLabel::clicked, this, e.click);
        connect(label, &ClickLabel::clicked, this, e.click);
        *e.image = image;
        *e.label = label;
    }

    // The collection's play modes have no caption of their own: the toggles stand for them.
    auto hiddenBox = [this](const char* name) {
        // These boxes stay hidden and only hold state; the user clicks the showLX and showXF
        // pictures instead.
        auto* box = new QCheckBox(picSJJ);
        box->setObjectName(QString::fromLatin1(name));
        box->hide();
        return box;
    };
    chkLX = hiddenBox("chkLX");
    chkXF = hiddenBox("chkXF");
    // chkLBLX and chkLBXF are not created here and may be null; null entries are skipped.
    const std::pair<QCheckBox*, PlayModeBoxes::Box> boxes[] = {
        {chkLX, PlayModeBoxes::LX}, {chkXF, PlayModeBoxes::XF}, {chkLBLX, PlayModeBoxes::LBLX}, {chkLBXF, PlayModeBoxes::LBXF}};
    for (auto [box, which] : boxes) {
        if (!box)
            continue;
        // The model is seeded from each box's current tick, so it starts in step with the boxes.
        playModes_->set(which, box->isChecked() ? 1 : 0);
        // A toggle goes to playModeBoxClicked together with the identity of the box that fired it.
        connect(box, &QCheckBox::toggled, this, [this, which](bool on) { playModeBoxClicked(which, on); });
    }
    // The model pushes values back into the boxes, and any value other than 1 unticks a box; a box
    // id other than LX, XF or LBLX falls through to chkLBXF.
    playModes_->changed = [this](PlayModeBoxes::Box which, int value) {
        QCheckBox* box = which == PlayModeBoxes::LX ? chkLX
            : which == PlayModeBoxes::XF            ? chkXF
            : which == PlayModeBoxes::LBLX          ? chkLBLX
                                                    : chkLBXF;
        if (!box)
            return;
        // setChecked emits toggled, and syncingPlayModes_ makes playModeBoxClicked ignore that
        // echo so the model is not set again from its own change; std::exchange restores the
        // earlier value, which keeps nested syncs correct.
        const bool was = std::exchange(syncingPlayModes_, true);
        box->setChecked(value == 1);
        syncingPlayModes_ = was;
    };
    // Draws the pictures to match the ticks just read into the model.
    showPlayModes();
}

// ---- the player movie and the control ----

void frmMain::startUpPlayer()
{
    // A fresh private file for this run; any copy a crashed run left behind
    // under another number is not ours to touch.
    swfMovie_ = PlayerMovieFile::create(QDir::tempPath());
    // The path stays empty when the temporary file could not be created, and the control then
    // loads an empty path.
    SwfFile = swfMovie_ ? swfMovie_->path() : QString();

    // Replaces any existing control; if creation fails, ctrl stays null and the rest of the setup
    // is skipped.
    createFlashPlayer(kPlayerMovieProgId);
    if (!ctrl)
        return;
    ctrl->setContainer(dragPic);
    ctrl->setVisible(true);
    // A zero size keeps the control out of sight until a drop gives it the size of dragPic.
    ctrl->setWidth(0);
    ctrl->setHeight(0);
    ctrl->LoadMovie(0, SwfFile);
    ctrl->setBackgroundColor(-1);
    ctrl->setMenu(false);
}

bool frmMain::flashPlayerExists() const
{
    // A control exists only between a successful createFlashPlayer and the next removeFlashPlayer.
    return ctrl != nullptr;
}

void frmMain::createFlashPlayer(const QString& progId)
{
    // There is at most one control at a time: the old one is retired before a new one is created.
    removeFlashPlayer();
    if (!services_.flash)
        return;
    ctrl = services_.flash->create(progId, kFlashPlayer, this);
    if (!ctrl)
        return;
    // Every ObjectEvent goes to both handlers: ctrl_ObjectEvent handles continuous play and
    // playerEvent handles the view changes.
    connect(ctrl.get(), &platform::FlashControl::ObjectEvent, this, &frmMain::ctrl_ObjectEvent);
    connect(ctrl.get(), &platform::FlashControl::ObjectEvent, this, &frmMain::playerEvent);
}

void frmMain::removeFlashPlayer()
{
    if (!ctrl)
        return;
    // After release, ctrl is null at once, so flashPlayerExists and fit see no control while the
    // old one waits to be deleted.
    platform::FlashControl* old = ctrl.release();
    // Disconnecting first keeps late events from the old control away from this window's handlers.
    old->disconnect(this);
    old->setVisible(false);
    old->setContainer(nullptr);
    // The old control is parked under retiredControls_, so restoreDesktop can delete it when the
    // event loop never gets to run deleteLater.
    old->setParent(retiredControls_.get());
    old->deleteLater();
}

void frmMain::restoreDesktop()
{
    // Leaves the window manager's full-screen state before the program ends.
    if (windowState() & Qt::WindowFullScreen)
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    // Nothing runs the event loop after this: removed controls go now.
    if (retiredControls_)
        qDeleteAll(retiredControls_->children());
    swfMovie_.reset();
}

void frmMain::GotADrop(const QString& files, const QString& titles, QWidget* window)
{
    Q_UNUSED(window); // the control always goes into this window's player area
    QString flvFile = files;
    // Only the text before the first NUL character counts: "a.flv\0rest" becomes "a.flv".
    const qsizetype nul = flvFile.indexOf(QChar(0));
    if (nul >= 0)
        flvFile.truncate(nul);
    // The type comes from the last four characters, lower-cased: "Clip.FLV" gives ".flv", while an
    // extension of another length matches none of the cases below.
    const QString type = flvFile.right(4).toLower();

    // A "|" anywhere marks a list of items, which the player movie plays whatever the extension; a
    // lone .swf is loaded directly under the game class id.
    const bool playerMovie = flvFile.contains(QLatin1Char('|')) || type == QLatin1String(".flv")
        || type == QLatin1String(".mp3") || type == QLatin1String(".jpg") || type == QLatin1String(".gif");
    if (playerMovie || type == QLatin1String(".swf")) {
        // Each drop creates a new control, and the previous control and its movie are retired.
        createFlashPlayer(playerMovie ? kPlayerMovieProgId : kGameProgId);
        if (!ctrl)
            return;
        ctrl->setContainer(dragPic);
        ctrl->setLeft(0);
        ctrl->setTop(0);
        // The control is sized to dragPic in twips before it is shown.
        ctrl->setHeight(twips(dragPic->height()));
        ctrl->setWidth(twips(dragPic->width()));
        ctrl->setVisible(true);
        if (playerMovie) {
            ctrl->setBackgroundColor(0);
            // The items are set as flash variables before the player movie loads, so they are
            // already in place when it starts.
            ctrl->setFlashVars(PlayerFlashVars::text(PlayerFlashVars::items(flvFile, titles)));
            ctrl->LoadMovie(0, SwfFile);
        } else {
            ctrl->LoadMovie(0, flvFile);
        }
        return;
    }
    // A .mip file is accepted with no action and no message; any other type gets the
    // unsupported-format message.
    if (type == QLatin1String(".mip"))
        return;
    platform::msgBox(QStringLiteral("暂不支持你所选的文件格式，谢谢！"));
}

void frmMain::playerEvent(const QString& eventName, const QStringList& values)
{
    // The other reports drive continuous play (ctrl_ObjectEvent); these two are the views'.
    if (eventName != QLatin1String("FSCommand"))
        return;
    // value(1) returns an empty text when fewer than two values arrive, and an empty text matches
    // neither report.
    const QString report = values.value(1);
    if (report == QLatin1String("FullScreenOnShape"))
        showFull_Click();
    else if (report == QLatin1String("FullScreenOffShape"))
        showReturn_Click();
}

// ---- view modes ----

namespace {

void applyLayout(frmMain& w, const PlayerLayout& l)
{
    // Layout twips are turned back into pixels through Skin; only the panel is moved, while the
    // other widgets are only resized.
    w.picTJXYX->setGeometry(Skin::rect(l.picTJXYX.left, l.picTJXYX.top, l.picTJXYX.width, l.picTJXYX.height));
    w.picTJXYX_Center->resize(Skin::px(l.centerWidth), Skin::px(l.centerHeight));
    w.dragPicBase->resize(Skin::px(l.baseWidth), Skin::px(l.baseHeight));
    w.dragPic->resize(Skin::px(l.dragWidth), Skin::px(l.dragHeight));
    w.picTJXYX_Left->setVisible(l.leftVisible);
    w.picTJXYX_Right->setVisible(l.rightVisible);
    w.picSJJ->setVisible(l.bandVisible);
    if (l.returnVisible) {
        // The return button's place comes from the player width and the button's own size in
        // twips; raise keeps the button above the player.
        const TwipRect r = ViewModes::returnButton(l.dragWidth, twips(w.showReturn->width()), twips(w.showReturn->height()));
        w.showReturn->move(Skin::px(r.left), Skin::px(r.top));
        w.showReturn->show();
        w.showReturn->raise();
    } else {
        w.showReturn->hide();
    }
}

void fit(frmMain& w)
{
    // Does nothing when there is no control. It reads dragPic's size, so it must run after dragPic
    // has reached its final size.
    if (!w.ctrl)
        return;
    w.ctrl->setWidth(twips(w.dragPic->width()));
    w.ctrl->setHeight(twips(w.dragPic->height()));
}

} // namespace

void frmMain::showMax_Click()
{
    // The enlarged layout is derived from the current geometry, so the result depends on the view
    // that is in effect.
    applyLayout(*this, ViewModes::enlarged(currentLayout(*this)));
    fit(*this);
}

void frmMain::showWide_Click()
{
    // The wide layout needs only the width of the right panel.
    applyLayout(*this, ViewModes::wide(twips(picTJXYX_Right->width())));
    fit(*this);
}

void frmMain::showWin_Click()
{
    applyLayout(*this, ViewModes::windowed(currentLayout(*this)));
    // Raising the panel keeps sibling widgets from covering it.
    picTJXYX->raise();
    fit(*this);
}

void frmMain::showFull_Click()
{
    // The window manager's own full-screen state covers panels and task bars,
    // and gives them back by itself should the program end without leaving it.
    if (!(windowState() & Qt::WindowFullScreen))
        setWindowState(windowState() | Qt::WindowFullScreen);
    // Without a window manager nobody acts on that state: cover the screen ourselves.
    if (const QScreen* s = screen(); s && isVisible() && geometry() != s->geometry())
        setGeometry(s->geometry());
    // showReturn_Click reads this flag to decide whether it must leave full screen and move the
    // window.
    FullScreenMode = true;
    const QSize screen = screenTwips(*this);
    PlayerLayout l = ViewModes::fullScreen(currentLayout(*this), screen.width(), screen.height());
    // The panel keeps the place it would have in a window whose edges lie
    // just outside the screen, as a window moved there would show it.
    const TwipRect window = ViewModes::fullScreenWindow(screen.width(), screen.height());
    // Shifts the panel by the origin of the full-screen window; for example, a window left of -a
    // twips moves the panel a twips to the left.
    l.picTJXYX.left += window.left;
    l.picTJXYX.top += window.top;
    applyLayout(*this, l);
    picTJXYX->raise();
    // The panel is raised first and the return button second, so the button stays above the
    // player.
    showReturn->raise();
    fit(*this);
}

void frmMain::showReturn_Click()
{
    // Only a full-screen exit changes the window itself; a return from any other view only resets
    // the layout.
    if (FullScreenMode) {
        if (windowState() & Qt::WindowFullScreen)
            setWindowState(windowState() & ~Qt::WindowFullScreen);
        // When flagSkin is set the window keeps its geometry; otherwise it takes the place that
        // returnedWindow computes on the current screen.
        if (!flagSkin) {
            const QSize screen = screenTwips(*this);
            const TwipRect r = ViewModes::returnedWindow(screen.width(), screen.height());
            setGeometry(Skin::rect(r.left, r.top, r.width, r.height));
        }
        FullScreenMode = false;
    }
    const PlayerLayout normal = ViewModes::normal();
    // dragPic gets its normal size before fit, so the control is already at the normal size when
    // it is told to leave full screen; applyLayout then sets everything else.
    dragPic->resize(Skin::px(normal.dragWidth), Skin::px(normal.dragHeight));
    if (flashPlayerExists()) {
        fit(*this);
        ctrl->CallFunction(kLeaveFullScreen);
    }
    applyLayout(*this, normal);
}

// ---- play modes ----

void frmMain::playModeBoxClicked(int box, bool ticked)
{
    // An echo of a box change made by the model itself (see setupPlayerArea), so it is ignored.
    if (syncingPlayModes_)
        return;
    // The int carries a PlayModeBoxes::Box value and is cast back to that type.
    playModes_->set(PlayModeBoxes::Box(box), ticked ? 1 : 0);
    showPlayModes();
}

void frmMain::showPlayModes()
{
    // A picture is lit exactly when its hidden box is ticked, because the pictures read the boxes
    // rather than the model.
    if (showLX)
        showLX->setPixmap(iconPixmap(Icon::Continuous, chkLX->isChecked()));
    if (showXF)
        showXF->setPixmap(iconPixmap(Icon::Loop, chkXF->isChecked()));
}

void frmMain::showLX_Click()
{
    // Any change the model reports through changed during this call sets the boxes directly, so
    // the redraw after it reads the updated ticks.
    playModes_->showLX_Click();
    showPlayModes();
}

void frmMain::showXF_Click()
{
    playModes_->showXF_Click();
    showPlayModes();
}

// Each box handler sends the box's current tick down the same path that a toggle takes.
void frmMain::chkLX_Click() { playModeBoxClicked(PlayModeBoxes::LX, chkLX->isChecked()); }
void frmMain::chkXF_Click() { playModeBoxClicked(PlayModeBoxes::XF, chkXF->isChecked()); }
void frmMain::chkLBLX_Click() { playModeBoxClicked(PlayModeBoxes::LBLX, chkLBLX->isChecked()); }
void frmMain::chkLBXF_Click() { playModeBoxClicked(PlayModeBoxes::LBXF, chkLBXF->isChecked()); }

} // namespace mipo::app
