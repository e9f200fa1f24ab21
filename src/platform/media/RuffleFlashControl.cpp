/*
 * Runs a .swf movie in a web engine page taken from RufflePages and drives the emulator through
 * page scripts (mipoLoad, mipoCall). Until the page is ready, the movie path and scripts are
 * queued; pageReady starts the movie and then runs the queued scripts in order. The movie file is
 * registered with FlashUrlScheme under a URL that is replaced on each load and removed on
 * destruction.
 */
#include "platform/media/RuffleFlashControl.h"

#include "platform/media/FlashUrlScheme.h"
#include "platform/media/RuffleBridge.h"
#include "platform/media/RufflePages.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace mipo::platform {

RuffleFlashControl::RuffleFlashControl(const QString& name, QWidget* container)
    : FlashControlBase(QString::fromLatin1(ProgId), name, container)
{
    web_ = new QWebEngineView;
    page_ = RufflePages::take();
    // Parenting the page to the view ties the page's lifetime to the view's.
    page_->setParent(web_);
    web_->setPage(page_);
    web_->setContextMenuPolicy(Qt::NoContextMenu); // the emulator draws its own menu
    bridge_ = page_->findChild<RuffleBridge*>();
    bridge_->setControl(this);
    // The page may already be ready when taken; otherwise pageReady sets this later.
    ready_ = bridge_->isReady();
    setView(web_);
    // The next game finds its page warmed up.
    connect(this, &FlashControlBase::firstFrameShown, this, [] { RufflePages::prepareSpare(); });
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
}

void RuffleFlashControl::setMenu(bool fullMenu)
{
    menu_ = fullMenu;
}

void RuffleFlashControl::LoadMovie(int, const QString& path)
{
    pendingMovie_ = path;
    // Only the latest path is kept, and the layer is ignored.
    if (ready_)
        startMovie();
}

void RuffleFlashControl::pageReady()
{
    ready_ = true;
    // The queue is emptied before it runs, and the movie starts first so the queued scripts run
    // after mipoLoad.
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
    // The name is escaped as a JSON string by encoding a one-element array and stripping its
    // brackets: "go" with arguments 1 and x gives mipoCall("go", ["1","x"]);.
    run(QStringLiteral("mipoCall(%1, %2);")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact)).mid(1).chopped(1),
                 QString::fromUtf8(QJsonDocument(jsonArgs).toJson(QJsonDocument::Compact))));
}

} // namespace mipo::platform
