/*
 * Builds a frameless screenshot dialog over a DIY page: a Flash control plays a file over the
 * player area, and a grab of that area is saved as a picture file and handed to the page. The
 * constructor builds every widget and then runs Form_Load, which creates the control, plays a
 * start file or the page's shot file, and starts Timer1. Timer1_Timer checks the page's thumbnail
 * mode and replays the page's current file. takeShot grabs and saves, and ApplyScreenshot writes
 * the path into the page's globals and widgets. An automatic run chains Timer1 and Timer2 along
 * the page's item list, and Form_Unload, reached from done or the destructor, stops both timers
 * and drop handling.
 */
#include "app/diy/frmScreenshot.h"

#include "app/diy/DiyPage.h"
#include "app/diy/PictureFiles.h"
#include "app/player/DropHook.h"
#include "app/player/PlayerDrop.h"
#include "app/player/PlayerMovieFile.h"
#include "app/window/ClickLabel.h"
#include "app/window/PageWidgets.h"
#include "app/window/SkinButton.h"
#include "app/window/StartFile.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/media/FlashControl.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <climits>
#include <cmath>

namespace mipo::app {

namespace {

using platform::pxRect;

// imgStart_Click compares the start label's text with kStart to tell whether a run is under way,
// so setStartCaption must only ever be given these exact strings.
const QString kStart = QStringLiteral("开 始");
const QString kStop = QStringLiteral("结 束");
const QString kAsk = QStringLiteral("询问");

// The player area in twips: every control placed over it takes these.
constexpr int kAreaLeft = 150, kAreaTop = 540, kAreaWidth = 5715, kAreaHeight = 4287;

// Checks only the last four characters, ignoring case: "clip.FLV" passes and "clip.mp4" does not.
// A path made only of spaces is refused.
bool playableOwnFile(const QString& path)
{
    const QString type = path.right(4).toLower();
    return !path.trimmed().isEmpty() && (type == QLatin1String(".flv") || type == QLatin1String(".swf"));
}

// Searches the page's descendants by object name and returns null when none has that name and
// type, so every caller checks the result.
template <typename T> T* pagePart(DiyPage& page, const char* name)
{
    return page.findChild<T*>(QLatin1String(name));
}

} // namespace

// Geometry is given in twips through pxRect. Form_Load runs last because it needs dragPic,
// txtFileFlv and lblDQ to exist already.
frmScreenshot::frmScreenshot(DiyPage& page, std::shared_ptr<platform::FlashControlFactory> flash, const QString& commandLine,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , page_(page)
    , flash_(std::move(flash))
    , commandLine_(commandLine)
    , retiredControls_(std::make_unique<QObject>())
{
    setObjectName(QStringLiteral("frmScreenshot"));
    setWindowTitle(QStringLiteral("截图"));
    setFixedSize(553, 372);
    paintPageColour(this);

    lblCaption = makeLabel(QStringLiteral("MiPoScreenshot - 屏幕截图 V1.0版"), this, pxRect(150, 90, 4500, 255));
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    imgMove = makeLabel(QString(), this, pxRect(450, 0, 7155, 375));
    imgMove->setObjectName(QStringLiteral("imgMove"));
    // Only the title band's mouse events go to eventFilter, which drags the window with them.
    imgMove->installEventFilter(this);
    cmdClose = new ClickLabel(QStringLiteral("×"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAlignment(Qt::AlignCenter);
    cmdClose->setGeometry(pxRect(7950, 60, 285, 285));
    cmdClose->setCursor(Qt::PointingHandCursor);
    connect(cmdClose, &ClickLabel::clicked, this, &frmScreenshot::cmdClose_Click);

    // A black placeholder over the player area, hidden once GotADrop manages to play a file.
    dragPic = makeLabel(QString(), this, pxRect(kAreaLeft, kAreaTop, kAreaWidth, kAreaHeight));
    dragPic->setObjectName(QStringLiteral("dragPic"));
    dragPic->setStyleSheet(QStringLiteral("background: black;"));
    txtFileFlv = makeLineEdit(QStringLiteral("txtFileFlv"), QString(), this, pxRect(1170, 2490, 4125, 375));
    // Hidden: it only holds the path that playOwnFile plays.
    txtFileFlv->hide();
    makeLabel(QStringLiteral("当前单曲："), this, pxRect(240, 5070, 945, 165))->setObjectName(QStringLiteral("lblDQSM"));
    lblDQ = makeLabel(QString(), this, pxRect(1230, 5070, 4605, 225));
    lblDQ->setObjectName(QStringLiteral("lblDQ"));

    Frame1 = makeFrame(1, QStringLiteral("连续截图"), this, pxRect(5970, 450, 2175, 2145));
    Frame1->setStyleSheet(QStringLiteral("QGroupBox#Frame1 { background: white; }"));
    chkSD = makeCheckBox(QStringLiteral("chkSD"), QStringLiteral("手动定位截图"), Frame1, pxRect(120, 300, 1935, 255), true);
    chkZD = makeCheckBox(QStringLiteral("chkZD"), QStringLiteral("系统自动截图"), Frame1, pxRect(120, 660, 1935, 255), false);
    lblJG1 = makeLabel(QStringLiteral("播放："), Frame1, pxRect(120, 1080, 600, 255));
    lblJG1->setObjectName(QStringLiteral("lblJG1"));
    txtJG = makeLineEdit(QStringLiteral("txtJG"), QStringLiteral("5"), Frame1, pxRect(690, 1020, 495, 330));
    lblJG2 = makeLabel(QStringLiteral("秒后截图"), Frame1, pxRect(1230, 1080, 900, 255));
    lblJG2->setObjectName(QStringLiteral("lblJG2"));
    std::tie(imgStart, lblStart) = makeImageButton("imgStart", "lblStart", kStart, Frame1, pxRect(600, 1560, 975, 375));
    // Manual mode starts ticked, so the interval box and the start button begin disabled to match.
    setRunControlsEnabled(false);
    connect(chkSD, &QCheckBox::clicked, this, &frmScreenshot::chkSD_Click);
    connect(chkZD, &QCheckBox::clicked, this, &frmScreenshot::chkZD_Click);
    connect(imgStart, &QAbstractButton::clicked, this, &frmScreenshot::imgStart_Click);
    connect(lblStart, &ClickLabel::clicked, this, &frmScreenshot::imgStart_Click);

    // Each entry wires a skin button and its click label to the same handler, so clicking either
    // one does the same thing.
    const struct {
        const char* button;
        const char* label;
        QString caption;
        int left, top;
        void (frmScreenshot::*run)();
    } commands[] = {
        {"imgScreenshot", "lblScreenshot", QStringLiteral("截 图"), 7200, 2730, &frmScreenshot::imgScreenshot_Click},
        {"imgClear", "lblClear", QStringLiteral("清 空"), 6000, 2730, &frmScreenshot::imgClear_Click},
        {"imgReturn", "lblReturn", QStringLiteral("确定返回"), 7200, 4950, &frmScreenshot::imgReturn_Click},
        {"imgReset", "lblReset", QStringLiteral("清空返回"), 6000, 4950, &frmScreenshot::imgReset_Click},
    };
    for (const auto& c : commands) {
        auto [button, label] = makeImageButton(c.button, c.label, c.caption, this, pxRect(c.left, c.top, 975, 375));
        connect(button, &QAbstractButton::clicked, this, c.run);
        connect(label, &ClickLabel::clicked, this, c.run);
    }
    imgPST = makeLabel(QString(), this, pxRect(5970, 3210, 2205, 1650));
    imgPST->setObjectName(QStringLiteral("imgPST"));
    imgPST->setFrameShape(QFrame::Box);
    imgPST->setScaledContents(true);

    // Timer1_Timer stops Timer1 first, so each start yields a single tick about 10 ms later.
    // Timer2 gets its real interval in imgStart_Click.
    Timer1.setSingleShot(false);
    Timer1.setInterval(10);
    Timer2.setInterval(0);
    connect(&Timer1, &QTimer::timeout, this, &frmScreenshot::Timer1_Timer);
    connect(&Timer2, &QTimer::timeout, this, &frmScreenshot::Timer2_Timer);

    Form_Load();
}

frmScreenshot::~frmScreenshot()
{
    // Form_Unload is guarded, so running it here after done() does nothing the second time. The
    // control is released only afterwards.
    Form_Unload();
    ctrl_.reset();
}

void frmScreenshot::Form_Load()
{
    // A drop plays with no titles.
    qorPlayer::AcceptDrops(this, [this](const QString& file) { GotADrop(file, QString()); });

    // swfMovie_ may be null, and then swfFile_ stays empty.
    swfMovie_ = PlayerMovieFile::createForThisRun();
    swfFile_ = swfMovie_ ? swfMovie_->path() : QString();
    if (flash_)
        ctrl_ = flash_->create(kPlayerMovieProgId, kFlashPlayerName, this);
    if (ctrl_) {
        ctrl_->setContainer(dragPic);
        ctrl_->setVisible(true);
        // The first control sits at zero size inside dragPic. A played file gets a new control,
        // placed by GotADrop.
        ctrl_->setWidth(0);
        ctrl_->setHeight(0);
        ctrl_->LoadMovie(0, swfFile_);
        ctrl_->setBackgroundColor(-1);
        ctrl_->setMenu(false);
    }

    // A file the program was started with plays as the main window would
    // play it: quotes removed, and only a video or a game.
    const QString startFile = StartFile::fromCommandLine(commandLine_);
    // The start file plays before the page's shot file, so when both are playable the shot file's
    // drop comes second.
    if (StartFile::kind(startFile) == StartFile::Kind::Media)
        GotADrop(startFile, QString());

    txtFileFlv->setText(page_.globals().ShotFile);
    playOwnFile();
    // The first tick arrives after the window is built and starts the mode check.
    Timer1.start();
}

void frmScreenshot::Form_Unload()
{
    // std::exchange returns the old flag, so only the first call does the work.
    if (std::exchange(unloaded_, true))
        return;
    Timer1.stop();
    Timer2.stop();
    qorPlayer::RefuseDrops(this);
}

void frmScreenshot::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void frmScreenshot::playOwnFile()
{
    if (!playableOwnFile(txtFileFlv->text()))
        return;
    GotADrop(txtFileFlv->text(), QString());
}

void frmScreenshot::removeFlashPlayer()
{
    platform::retireFlashControl(std::move(ctrl_), this, retiredControls_.get());
}

// Each drop goes through PlayerDrop, whose create callback retires the current control before
// making another. ctrl_ therefore holds at most one live control.
void frmScreenshot::GotADrop(const QString& files, const QString& titles)
{
    PlayerDrop drop;
    drop.create = [this](const QString& progId) {
        removeFlashPlayer();
        if (flash_)
            ctrl_ = flash_->create(progId, kFlashPlayerName, this);
        // The web engine's view would take a dropped file itself and open it
        // as a page: drops over the player go to the window.
        if (QWidget* view = ctrl_ ? ctrl_->separatelyDrawnView() : nullptr) {
            view->setAcceptDrops(false);
            for (QWidget* inner : view->findChildren<QWidget*>())
                inner->setAcceptDrops(false);
        }
        // Null when there is no factory or creation fails.
        return ctrl_.get();
    };
    // Places the new control on the window itself, over the player area in twips, instead of
    // inside dragPic.
    drop.place = [this](platform::FlashControl& c) {
        c.setContainer(this);
        c.setLeft(kAreaLeft);
        c.setTop(kAreaTop);
        c.setHeight(kAreaHeight);
        c.setWidth(kAreaWidth);
    };
    drop.owner = this;
    drop.playerMovie = swfFile_;
    drop.config.isRepeat = QStringLiteral("true"); // a video repeats while it waits for its grab
    // Only a drop that plays hides the placeholder and renames the label; for "a.flv|b.flv" the
    // label shows "a.flv".
    if (drop.play(files, titles)) {
        dragPic->hide();
        // The label names what plays, whether the item, the start file or a file dropped here.
        lblDQ->setText(files.section(QLatin1Char('|'), 0, 0));
    }
}

// Outside mode "DXSLT" both mode boxes are greyed out and nothing replays. Inside it, the file
// named by the page's txtDSFile becomes ShotFile and plays, which is how an automatic run loads
// each newly selected item.
void frmScreenshot::Timer1_Timer()
{
    Timer1.stop();
    EditorGlobals& g = page_.globals();
    if (g.ThumbMode != QLatin1String("DXSLT")) {
        chkSD->setEnabled(false);
        chkZD->setEnabled(false);
        return;
    }
    chkSD->setEnabled(true);
    chkZD->setEnabled(true);
    if (auto* file = pagePart<QLineEdit>(page_, "txtDSFile"))
        g.ShotFile = file->text();
    txtFileFlv->setText(g.ShotFile);
    playOwnFile();
}

void frmScreenshot::setStartCaption(const QString& caption)
{
    // The button draws its caption under the label's: both say the same.
    imgStart->setText(caption);
    lblStart->setText(caption);
}

void frmScreenshot::setRunControlsEnabled(bool enabled)
{
    // These controls set the automatic run's interval and start it, so they are live only in
    // automatic mode.
    for (QWidget* w : std::initializer_list<QWidget*>{lblJG1, lblJG2, txtJG, imgStart, lblStart})
        w->setEnabled(enabled);
}

// The two boxes act as a pair: clicking a ticked chkSD unticks it, which ticks chkZD and enables
// the run controls.
void frmScreenshot::chkSD_Click()
{
    const bool manual = chkSD->isChecked();
    chkZD->setChecked(!manual);
    setRunControlsEnabled(!manual);
}

void frmScreenshot::chkZD_Click()
{
    const bool automatic = chkZD->isChecked();
    chkSD->setChecked(!automatic);
    setRunControlsEnabled(automatic);
}

// The area's top-left is dragPic's position, and its size is always kGrabSize. On a screen with
// two device pixels per pixel the grab comes out 762 x 285 doubled in both directions and is
// scaled back to 381 x 285.
QImage frmScreenshot::grabPlayerArea()
{
    const QRect area(dragPic->pos(), kGrabSize);
    QImage image = grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    if (image.size() != kGrabSize)
        image = image.scaled(kGrabSize); // a screen with more than one device pixel per pixel
    // The web engine draws in a process of its own, which the window's
    // rendering does not reach: its view gives its picture itself.
    if (QWidget* view = ctrl_ ? ctrl_->separatelyDrawnView() : nullptr; view && view->isVisible()) {
        QPainter painter(&image);
        // The view's window position minus the area's origin puts it in image coordinates. For
        // example, an area at (10,36) and a view at (20,40) draw the view at (10,4).
        painter.drawPixmap(QRect(view->mapTo(this, QPoint(0, 0)) - area.topLeft(), view->size()), view->grab());
    }
    return image;
}

// Returns nullopt on success. shotBmp_ and the preview change only after a save succeeds, so a
// failure leaves the previous grab in place.
std::optional<platform::NamedText> frmScreenshot::takeShot()
{
    // Only the movie's own picture is a thumbnail: not the dark area before
    // it, the name shown while it loads, nor a message in its place.
    if (!ctrl_ || ctrl_->showing() != platform::FlashControl::Showing::Picture)
        return QStringLiteral("播放区域现在没有可截的画面，请等画面出现后再截图。");
    const QImage picture = grabPlayerArea();
    platform::NamedText error;
    const QString path = PictureFiles::saveGrab(picture, &error);
    // An empty path means the save failed and error says why.
    if (path.isEmpty())
        return platform::NamedText(QStringLiteral("截图无法保存：")).add(error);
    shotBmp_ = path;
    imgPST->setPixmap(QPixmap::fromImage(picture));
    return std::nullopt;
}

void frmScreenshot::shotFailed(const platform::NamedText& message)
{
    platform::msgBox(this, message, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
}

void frmScreenshot::imgScreenshot_Click()
{
    if (const std::optional<platform::NamedText> failure = takeShot())
        shotFailed(*failure);
}

// In "DXSLT", an empty name box is filled from the file's base name up to its first dot:
// "C:\v\clip.part.flv" gives "clip", and a name with no dot is kept whole. The thumbnail path and
// picture are then set, and the item is updated or added. In "ZJSLT" only the album picture
// changes, and any other mode changes nothing.
void frmScreenshot::ApplyScreenshot()
{
    // Only a grab of this opening is handed over.
    if (shotBmp_.isEmpty())
        return;
    EditorGlobals& g = page_.globals();
    const QPixmap picture = imgPST->pixmap();
    if (g.ThumbMode == QLatin1String("DXSLT")) {
        auto* file = pagePart<QLineEdit>(page_, "txtDSFile");
        auto* name = pagePart<QLineEdit>(page_, "txtDSName");
        if (file && name && name->text().trimmed().isEmpty()) {
            QString base = file->text();
            // Whichever separator comes last counts; when neither is present, -1 + 1 takes the
            // whole text.
            base = base.mid(std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\'))) + 1);
            name->setText(base.left(base.indexOf(QLatin1Char('.')) < 0 ? base.size() : base.indexOf(QLatin1Char('.'))));
        }
        g.ItemThumbFile = shotBmp_;
        if (auto* thumb = pagePart<QLabel>(page_, "imgDSSLT"))
            thumb->setPixmap(picture);
        auto* list = pagePart<QListWidget>(page_, "lstZJList");
        // A selected album row means the item already exists and is updated; with no selection a
        // new item is added.
        if (list && list->currentRow() >= 0)
            page_.imgDSUpdate2();
        else
            page_.imgAdd_Click();
    } else if (g.ThumbMode == QLatin1String("ZJSLT")) {
        g.AlbumThumbFile = shotBmp_;
        if (auto* album = pagePart<QLabel>(page_, "imgZJSLT"))
            album->setPixmap(picture);
    }
}

void frmScreenshot::imgReturn_Click()
{
    // The dialog closes whichever button is pressed; only Yes hands the grab to the page.
    if (platform::msgBox(this, QStringLiteral("是否要修改当前项内容？（是/否）"), platform::MsgButtons::YesNo,
                         platform::MsgIcon::Information, kAsk, platform::MsgDefault::Button2)
        == platform::MsgResult::Yes)
        ApplyScreenshot();
    accept();
}

void frmScreenshot::imgReset_Click()
{
    // Closes without applying anything; only the preview is cleared.
    imgPST->clear();
    reject();
}

void frmScreenshot::imgClear_Click()
{
    imgPST->clear();
}

void frmScreenshot::cmdClose_Click()
{
    reject();
}

void frmScreenshot::imgStart_Click()
{
    bool numeric = false;
    // The number is checked before the stop branch as well. During a run txtJG is read-only, so
    // its text is still the one that started the run.
    const double seconds = txtJG->text().trimmed().toDouble(&numeric);
    if (!numeric) {
        platform::msgBox(this, QStringLiteral("播放时间必需是数值！"));
        return;
    }
    // A caption other than kStart means a run is under way, so this click stops it.
    if (lblStart->text() != kStart) {
        Timer1.stop();
        Timer2.stop();
        setStartCaption(kStart);
        return;
    }
    // A timer takes whole milliseconds from 1 up to INT_MAX.
    const double ms = std::round(seconds * 1000);
    // Written as a negated range so that a NaN also fails. For example, 0.5 s gives 500 ms, 0.0004
    // s rounds to 0 and is refused, and 3000000 s exceeds INT_MAX.
    if (!(ms >= 1 && ms <= INT_MAX)) {
        platform::msgBox(this, QStringLiteral("播放时间必需在 0.001 到 2147483 秒之间！"));
        return;
    }
    if (platform::msgBox(this, QStringLiteral("系统自动截图将从你当前选中的单曲开始，按设定的播放时间进行自动截图，是否开始？(是/否)"),
                         platform::MsgButtons::YesNo, platform::MsgIcon::Question, kAsk)
        == platform::MsgResult::Yes) {
        setStartCaption(kStop);
        txtJG->setReadOnly(true);
        // Set on the shown window itself: changing the widget's flags would
        // hide it, and hiding a modal window ends it.
        if (isVisible() && windowHandle())
            windowHandle()->setFlag(Qt::WindowStaysOnTopHint, true);
        else
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
        // The window moves to the screen's top-left corner for the run.
        move(0, 0);
        // Timer1 replays the selected item's file at once, and Timer2 takes the shot after the
        // chosen delay.
        Timer2.setInterval(static_cast<int>(ms));
        Timer1.start();
        Timer2.start();
    } else {
        // Declining returns to manual mode through the same handler a click would use.
        chkSD->setChecked(true);
        chkSD_Click();
        txtJG->setReadOnly(false);
        setStartCaption(kStart);
    }
}

void frmScreenshot::Timer2_Timer()
{
    // Stopping first makes each Timer2 start yield exactly one shot.
    Timer2.stop();
    if (const std::optional<platform::NamedText> failure = takeShot()) {
        // The item keeps its thumbnail (the last grab is another item's),
        // and the run stops before it says why, so no step runs meanwhile.
        Timer1.stop();
        setStartCaption(kStart);
        shotFailed(*failure);
        return;
    }
    ApplyScreenshot();
    auto* list = pagePart<QListWidget>(page_, "lstDSLB");
    // With no row selected the index is -1, so a list of 3 goes to row 0. From row 2 of 3 the run
    // ends, and an empty list ends it at once because -1 < -1 is false.
    const int index = list ? list->currentRow() : -1;
    if (list && index < list->count() - 1) {
        page_.selectItem(index + 1);
        Timer1.start();
        Timer2.start();
        return;
    }
    if (platform::msgBox(this, QStringLiteral("所有视频截图完毕，是否关闭截图程序并返回主程序？（是/否）"), platform::MsgButtons::YesNo,
                         platform::MsgIcon::Question, kAsk)
        == platform::MsgResult::Yes)
        accept();
}

bool frmScreenshot::eventFilter(QObject* watched, QEvent* event)
{
    // The title band moves the window while the left button is held.
    if (watched == imgMove) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The press records the cursor's offset from the frame's top-left corner, and each
            // move keeps that offset, so the window follows without jumping.
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton)
                dragOffset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
        } else if (event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->buttons() & Qt::LeftButton)
                move(e->globalPosition().toPoint() - dragOffset_);
        }
    }
    // The events are still passed on rather than consumed.
    return QDialog::eventFilter(watched, event);
}

} // namespace mipo::app
