#include "platform/webengine/RuffleFlashControl.h"

#include "platform/MediaFile.h"
#include "platform/Trace.h"
#include "platform/webengine/FlashUrlScheme.h"
#include "platform/webengine/RuffleBridge.h"
#include "platform/webengine/RufflePages.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QChildEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QStackedLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

namespace mipo::platform {

namespace {

void paintDark(QWidget* w, const QColor& colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    pal.setColor(QPalette::Base, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// The web view draws through a child widget that clears to white before the
// page's first picture arrives, for a moment also after the cover is gone;
// it clears to black here instead, whenever the view makes one.
class DarkClear : public QObject {
public:
    explicit DarkClear(QWidget* view)
        : QObject(view)
    {
        view->installEventFilter(this);
        for (QQuickWidget* w : view->findChildren<QQuickWidget*>())
            w->setClearColor(Qt::black);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
            if (auto* w = qobject_cast<QQuickWidget*>(static_cast<QChildEvent*>(event)->child()))
                w->setClearColor(Qt::black);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

RuffleFlashControl::RuffleFlashControl(const QString& name, QWidget* container)
    : FlashControlBase(QString::fromLatin1(ProgId), name, container)
{
    // The web view, the cover over it until the first frame, and the message
    // in its place when the game cannot be played, all filling the control.
    frame_ = new QWidget;
    paintDark(frame_, Qt::black);
    stack_ = new QStackedLayout(frame_);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setStackingMode(QStackedLayout::StackAll);
    web_ = new QWebEngineView;
    paintDark(web_, Qt::black);
    new DarkClear(web_);
    page_ = RufflePages::take();
    page_->setParent(web_);
    web_->setPage(page_);
    web_->setContextMenuPolicy(Qt::NoContextMenu); // a right click on a game opens no menu at all
    cover_ = new QWidget;
    cover_->setObjectName(QStringLiteral("flashCover"));
    paintDark(cover_, Qt::black);
    message_ = new QLabel;
    message_->setObjectName(QStringLiteral("flashMessage"));
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    paintDark(message_, Qt::black);
    QPalette text = message_->palette();
    text.setColor(QPalette::WindowText, QColor(0xDD, 0xDD, 0xDD));
    message_->setPalette(text);
    stack_->addWidget(web_);
    stack_->addWidget(message_);
    stack_->addWidget(cover_);
    message_->hide();
    stack_->setCurrentWidget(cover_);

    bridge_ = page_->findChild<RuffleBridge*>();
    bridge_->setControl(this);
    ready_ = bridge_->isReady();
    setView(frame_);
    connect(this, &FlashControlBase::firstFrameShown, this, [this] {
        uncoverWhenDrawn();
        // The next game finds its page warmed up.
        RufflePages::prepareSpare();
    });
}

QWidget* RuffleFlashControl::separatelyDrawnView() const
{
    return web_;
}

QString RuffleFlashControl::message() const
{
    return message_->isHidden() ? QString() : message_->text();
}

bool RuffleFlashControl::covered() const
{
    return !cover_->isHidden();
}

FlashControl::Showing RuffleFlashControl::showing() const
{
    if (!message().isEmpty())
        return Showing::Message;
    return covered() ? Showing::Nothing : Showing::Picture;
}

void RuffleFlashControl::uncoverWhenDrawn()
{
    // The page has drawn its first frame, but a view that took over a page
    // drawn elsewhere shows plain white until that frame reaches it: the
    // cover stays until the view's own picture is something else (and not
    // empty, nor the black the view clears to before any picture of the page
    // reached it: a first run can go from that black to white and only then
    // to the game), or for a second at most (a game whose first frame is
    // white or black, which the black cover shows as well).
    QQuickWidget* delegate = web_->findChild<QQuickWidget*>();
    if (!delegate || !delegate->quickWindow()) {
        uncover();
        return;
    }
    auto* waiting = new QObject(this);
    auto done = std::make_shared<bool>(false);
    auto finish = [this, waiting, done] {
        if (std::exchange(*done, true))
            return;
        waiting->deleteLater();
        uncover();
    };
    // Drawn: something other than plain white, the view's black (or
    // nothing) in the middle.
    auto drawn = [](const QImage& picture) {
        for (double f : {0.25, 0.5, 0.75}) {
            const QPoint at(int(picture.width() * f), int(picture.height() * f));
            const QRgb pixel = picture.rect().contains(at) ? picture.pixel(at) : 0;
            if (qAlpha(pixel) == 255 && pixel != qRgb(255, 255, 255) && pixel != qRgb(0, 0, 0))
                return true;
        }
        return false;
    };
    // The view's own picture and the picture the widget system composes can
    // differ for a moment (on a screen the former stays white for longer):
    // both must be drawn. Off screen the view's own picture says nothing.
    // Drawn by the processor, the view paints its own picture into the
    // window, and grabbing that picture separately would take the page's
    // new frame away from it: only the composed picture is looked at then.
    const bool onScreen = QGuiApplication::platformName() != QLatin1String("offscreen");
    auto check = [this, delegate, drawn, finish, onScreen] {
        const QSGRendererInterface* renderer = delegate->quickWindow()->rendererInterface();
        const bool software = renderer && renderer->graphicsApi() == QSGRendererInterface::Software;
        const bool shown = software ? drawn(web_->grab().toImage())
                                    : (!onScreen || drawn(delegate->grabFramebuffer())) && drawn(web_->grab().toImage());
        if (shown)
            finish();
    };
    connect(delegate->quickWindow(), &QQuickWindow::afterRendering, waiting, check, Qt::QueuedConnection);
    // A still page renders no more once its frame arrived: looked at again
    // now and then, too.
    auto* again = new QTimer(waiting);
    connect(again, &QTimer::timeout, waiting, check);
    again->start(16);
    QTimer::singleShot(1000, waiting, finish);
    check();
}

void RuffleFlashControl::uncover()
{
    cover_->hide();
    if (message_->isHidden())
        stack_->setCurrentWidget(web_);
}

void RuffleFlashControl::showMessage(const QString& text)
{
    message_->setText(text);
    cover_->hide();
    web_->hide();
    message_->show();
    stack_->setCurrentWidget(message_);
}

RuffleFlashControl::~RuffleFlashControl()
{
    if (!movieUrl_.isEmpty() && FlashUrlScheme::instance())
        FlashUrlScheme::instance()->removeMovie(movieUrl_);
}

void RuffleFlashControl::setBackgroundColor(qint32 color)
{
    // 0x00BBGGRR; -1: the movie's own colour.
    backgroundColour_ = color < 0 ? QString() : QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF).name();
    paintDark(cover_, color < 0 ? QColor(Qt::black) : QColor(backgroundColour_));
}

void RuffleFlashControl::setMenu(bool fullMenu)
{
    menu_ = fullMenu;
}

void RuffleFlashControl::LoadMovie(int, const QString& path)
{
    moviePath_ = path;
    if (const MediaFileState state = checkGameFile(path); !state.ok()) {
        pendingMovie_.clear();
        trace(QStringLiteral("game not played: %1: %2").arg(path, mediaFileCause(state)));
        showMessage(mediaFileText(state));
        emit loadFailed(mediaFileText(state));
        return;
    }
    message_->hide();
    web_->show();
    pendingMovie_ = path;
    if (ready_)
        startMovie();
}

void RuffleFlashControl::pageFailed(const QString& reason)
{
    trace(QStringLiteral("game not played: %1: %2").arg(moviePath_, reason));
    showMessage(reason == QLatin1String("no-emulator") ? missingGamePlayerText() : unplayableFileText());
    emit loadFailed(reason);
}

void RuffleFlashControl::pageReady()
{
    ready_ = true;
    const QStringList scripts = std::exchange(pendingScripts_, {});
    if (!pendingMovie_.isEmpty())
        startMovie();
    for (const QString& s : scripts)
        page_->runJavaScript(s);
}

void RuffleFlashControl::startMovie()
{
    const QString path = std::exchange(pendingMovie_, {});
    FlashUrlScheme* scheme = FlashUrlScheme::instance();
    if (!movieUrl_.isEmpty())
        scheme->removeMovie(movieUrl_);
    movieUrl_ = scheme->addMovie(QFileInfo(path).absoluteFilePath());
    QJsonObject options{
        {QStringLiteral("url"), movieUrl_},
        {QStringLiteral("parameters"), FlashVars()},
        {QStringLiteral("menu"), menu_},
    };
    if (!backgroundColour_.isEmpty())
        options.insert(QStringLiteral("backgroundColor"), backgroundColour_);
    page_->runJavaScript(
        QStringLiteral("mipoLoad(%1);").arg(QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))));
}

void RuffleFlashControl::run(const QString& script)
{
    if (ready_)
        page_->runJavaScript(script);
    else
        pendingScripts_ << script;
}

void RuffleFlashControl::CallFunction(const QString& invokeXml)
{
    QString name;
    QStringList args;
    if (!parseInvoke(invokeXml, &name, &args))
        return;
    const QJsonArray jsonArgs = QJsonArray::fromStringList(args);
    run(QStringLiteral("mipoCall(%1, %2);")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact)).mid(1).chopped(1),
                 QString::fromUtf8(QJsonDocument(jsonArgs).toJson(QJsonDocument::Compact))));
}

} // namespace mipo::platform
