/*
 * Implements the download panel that web::DownloadQueue drives through its DownloadWindow
 * callbacks. setUp paints the bands, outlines and heading into canvas_, clips the widget to a
 * rounded mask and moves it to the work area's bottom-right corner. After that, setTitle and
 * setProgress report each file. The queue reads and sets its busy flags through Flags, which
 * forwards them to AppSettings. Failures gather in keptFailures_, and sayFailures shows them only
 * while they are not held and no run is going.
 */
#include "app/download/frmDnLoad.h"

#include "app/download/qorDnLoad.h"
#include "app/settings/AppSettings.h"
#include "app/window/DragArea.h"
#include "controls/Xp_ProgressBar.h"
#include "platform/MessageBox.h"
#include "web/NetworkFetcher.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <utility>

namespace mipo::app {
namespace {

constexpr int Width = 345;
constexpr int Height = 95;
// Corner is a diameter: every rounded rectangle below uses Corner / 2.0 = 12.5 as its radius.
constexpr int Corner = 25;
const QColor Band(175, 177, 166);

} // namespace

// The busy flags live in the settings every part shares.
class frmDnLoad::Flags : public web::DownloadFlags {
public:
    // Holds a reference, so the AppSettings passed to the window must outlive it.
    explicit Flags(AppSettings& settings)
        : settings_(settings)
    {
    }
    bool netOnline() const override { return settings_.netOnline(); }
    bool downBusy() const override { return settings_.downBusy(); }
    void setDownBusy(bool busy) override { settings_.setDownBusy(busy); }
    bool oldDownBusy() const override { return settings_.oldDownBusy(); }
    void setOldDownBusy(bool busy) override { settings_.setOldDownBusy(busy); }

private:
    AppSettings& settings_;
};

// queue_ takes references to *fetcher_ and *flags_, so both must stay declared before queue_ in
// the header. A null fetcher is replaced by a NetworkFetcher.
frmDnLoad::frmDnLoad(AppSettings& settings, QWidget* owner, std::unique_ptr<web::Fetcher> fetcher)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
    , flags_(std::make_unique<Flags>(settings))
    , fetcher_(fetcher ? std::move(fetcher) : std::make_unique<web::NetworkFetcher>())
    , queue_(*this, *fetcher_, *flags_)
{
    setObjectName(QStringLiteral("frmDnLoad"));
    setWindowTitle(QStringLiteral("derever"));
    setFixedSize(Width, Height);

    // The title band moves the window and, like the rest of the window,
    // answers a double click with the interrupt question.
    auto* imgMove = new DragArea([this] { return imgMove_MouseMove(); }, this, [this] { Form_DblClick(); });
    imgMove->setObjectName(QStringLiteral("imgMove"));
    imgMove->setGeometry(0, 0, 343, 29);

    txtTitle = new QLineEdit(this);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    txtTitle->setGeometry(6, 32, 335, 29);

    ProgressBar1 = new controls::Xp_ProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(6, 68, 335, 21);

    // Same size as the window; setUp repaints it in full and paintEvent only copies it.
    canvas_ = QImage(Width, Height, QImage::Format_RGB32);
    canvas_.fill(Qt::white);
}

frmDnLoad::~frmDnLoad()
{
    // Stops the queue before any member is torn down; queue_, declared last, is destroyed first of
    // the three.
    queue_.stop();
}

void frmDnLoad::stopDownloads()
{
    queue_.stop();
}

void frmDnLoad::setUp()
{
    const int w = width();
    const int h = height();
    canvas_.fill(Qt::white);
    {
        QPainter p(&canvas_);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, w - 1, 32);
        // Title band rows 0..16 run from Band to white and rows 17..31 from white back to Band;
        // the body from row 34 is white fading to Band.
        DrawGradient(p, Band.red(), Band.green(), Band.blue(), false, 0, 0, w - 1, 16);
        DrawGradient(p, Band.red(), Band.green(), Band.blue(), true, 0, 17, w - 1, 31);
        DrawGradient(p, Band.red(), Band.green(), Band.blue(), true, 1, 34, w - 1, h - 1);

        // The outlines' right and bottom ends are exclusive, as the window
        // system's rounded rectangles draw them: black from (0, 0) up to
        // (w - 1, h - 1), grey from (1, 1) up to (w - 2, h - 2).
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::black);
        p.drawRoundedRect(QRectF(0, 0, w - 2, h - 2), Corner / 2.0, Corner / 2.0);
        p.setPen(QColor(167, 167, 167));
        p.drawRoundedRect(QRectF(1, 1, w - 4, h - 4), Corner / 2.0, Corner / 2.0);

        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(Qt::black);
        p.drawText(QRect(10, 10, w - 20, 20), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("正在下载... 请稍候..."));
    }

    // The rounded shape: what lies outside the corners is not the window's.
    QBitmap shape(w, h);
    // color0 pixels are left out of the window and color1 pixels kept, so only the inside of the
    // rounded rectangle takes input and shows.
    shape.fill(Qt::color0);
    {
        QPainter p(&shape);
        p.setPen(Qt::color1);
        p.setBrush(Qt::color1);
        p.drawRoundedRect(QRectF(0, 0, w, h), Corner / 2.0, Corner / 2.0);
    }
    setMask(shape);

    // An explicit workArea_ wins; otherwise the widget's screen is used, or the primary screen
    // when the widget has none yet.
    const QRect area = workArea_ ? *workArea_ : GetWorkArea(screen() ? screen() : QGuiApplication::primaryScreen());
    move(BottomRightPlace(area, size()));
    txtTitle->setText(QStringLiteral("检查复制缓存..."));
    update();
}

void frmDnLoad::showWindow()
{
    show();
    raise();
    // repaint draws at once, where update would wait for the event loop.
    repaint();
}

void frmDnLoad::setTitle(const QString& text)
{
    // A long path shows from its start.
    txtTitle->setText(text);
    txtTitle->setCursorPosition(0);
}

void frmDnLoad::setProgress(qint32 max, qint32 value)
{
    // The bar refuses a value above its maximum with a message box: the
    // maximum goes first when it grows, the value first when it shrinks.
    if (value > ProgressBar1->Max()) {
        ProgressBar1->setMax(max);
        ProgressBar1->setValue(value);
    } else {
        ProgressBar1->setValue(value);
        ProgressBar1->setMax(max);
    }
}

void frmDnLoad::unload()
{
    hide();
    // A run without failures of its own ends: what it held back comes now,
    // once the run is over.
    if (!keptFailures_.isEmpty())
        QMetaObject::invokeMethod(this, &frmDnLoad::sayFailures, Qt::QueuedConnection);
}

void frmDnLoad::reportFailures(const QList<web::FailedFile>& failed)
{
    // Kept first; sayFailures then names them at once unless held or a run is still going.
    web::AddFailures(keptFailures_, failed);
    sayFailures();
}

void frmDnLoad::holdFailureReports(bool hold)
{
    failuresHeld_ = hold;
    // Releasing shows whatever was kept meanwhile; holding just makes the call return early.
    sayFailures();
}

void frmDnLoad::sayFailures()
{
    if (failuresHeld_ || keptFailures_.isEmpty() || queue_.running())
        return;
    // std::exchange empties keptFailures_, so the same files are not added again on the next call.
    web::AddFailures(namedFailures_, std::exchange(keptFailures_, {}));
    // failureText_ is set only until ask below returns, so a call made while the box is open
    // rewrites that box's text instead of opening a second one.
    if (failureText_) {
        failureText_->setText(web::FailureMessage(namedFailures_));
        return;
    }
    failureText_ = std::make_unique<platform::MsgText>(web::FailureMessage(namedFailures_));
    platform::MsgRequest request;
    request.growingText = failureText_.get();
    request.owner = parentWidget();
    request.icon = platform::MsgIcon::Exclamation;
    request.title = platform::titleOf({}, request.icon);
    platform::MessageBoxes::current().ask(request);
    // Once the box closes, the next failures start a fresh box and list.
    failureText_.reset();
    namedFailures_.clear();
}

void frmDnLoad::reportUnwritableFolder(const QString& folder, const QString& cause, const QList<web::FailedFile>& failed)
{
    // Shown at once, not kept and not affected by holding.
    platform::msgBox(parentWidget(), web::UnwritableFolderMessage(folder, cause, failed), platform::MsgButtons::Ok,
                     platform::MsgIcon::Exclamation);
}

void frmDnLoad::Form_DblClick()
{
    using namespace platform;
    // The default is button 2 (Cancel), and any answer but Ok leaves the downloads running.
    if (msgBox(this, QStringLiteral("是否要中断下载？（确定/取消）"), MsgButtons::OkCancel, MsgIcon::None,
               QStringLiteral("derever - 警告"), MsgDefault::Button2)
        != MsgResult::Ok)
        return;
    // A running queue is interrupted; an idle panel is simply hidden.
    if (queue_.running())
        queue_.interrupt();
    else
        hide();
}

bool frmDnLoad::imgMove_MouseMove()
{
    QWindow* w = windowHandle();
    // False when the widget has no native window yet or the platform refuses a system move.
    return w && w->startSystemMove();
}

void frmDnLoad::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, canvas_);
}

void frmDnLoad::mouseDoubleClickEvent(QMouseEvent*)
{
    Form_DblClick();
}

} // namespace mipo::app
