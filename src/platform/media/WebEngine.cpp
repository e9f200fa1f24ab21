#include "platform/media/WebEngine.h"

#include "platform/Trace.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QTimer>
#include <cstring>
#include <dlfcn.h>
#include <optional>
#include <utility>

QT_BEGIN_NAMESPACE
// Qt's own setter of the context every shared context shares with (what
// Qt::AA_ShareOpenGLContexts creates when it is set before the application).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

// The web engine side's entry, compiled into a program that links it (the
// tests and benchmarks do). Weak, so that the program itself links without
// it: bound when this library is loaded, to the program's own entry when it
// has one (a program exports what the libraries it links ask of it).
// Looking it up with dlsym instead would wait for the dynamic loader's lock,
// which GStreamer's threads hold while they load the decoders.
extern "C" mipo::platform::WebEngineParts* mipoWebEngineParts() __attribute__((weak));

namespace mipo::platform {

namespace {

WebEngineParts* g_parts = nullptr;
bool g_tried = false;

using Entry = WebEngineParts* (*)();

Entry entryFrom(void* symbol)
{
    Entry entry = nullptr;
    static_assert(sizeof(entry) == sizeof(symbol));
    std::memcpy(&entry, &symbol, sizeof(symbol));
    return entry;
}

QOpenGLContext* g_shareContext = nullptr;

void deleteShareContext()
{
    if (QOpenGLContext::globalShareContext() == g_shareContext)
        qt_gl_set_global_share_context(nullptr);
    delete g_shareContext;
    g_shareContext = nullptr;
}

// The engine draws its pages in a context shared with the application's
// (Qt::AA_ShareOpenGLContexts); without one it turns its GPU use off. Set
// before the application, that attribute makes the application create the
// context at once, which costs a video start more than a frame. Loaded
// later, the engine gets the same context here, made the way Qt makes it,
// before its library is loaded and before any widget draws through OpenGL.
void giveApplicationAShareContext()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) {
        trace(QStringLiteral("web engine: no OpenGL context to share; pages draw without the GPU"));
        delete context;
        return;
    }
    g_shareContext = context;
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(deleteShareContext);
    // What widgets read to know that contexts are shared. Qt warns that the
    // attribute comes after the application; it does so on purpose here, with
    // the context it stands for made already.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous);
}

WebEngineParts* load()
{
    if (std::exchange(g_tried, true))
        return g_parts;
    // The engine reads its switches from the environment main set before
    // any thread (setOwnEnvironment); nothing here may change it.
    if (mipoWebEngineParts) {
        g_parts = mipoWebEngineParts();
        return g_parts;
    }
    giveApplicationAShareContext();
    // The module links the platform libraries this program has loaded
    // already, and so uses them: their message boxes, trace and classes.
    const QString path = WebEngine::modulePath();
    void* module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        trace(QStringLiteral("web engine not loaded: %1").arg(QString::fromLocal8Bit(::dlerror())));
        return nullptr;
    }
    void* entry = ::dlsym(module, kWebEnginePartsEntry);
    if (!entry) {
        trace(QStringLiteral("web engine not loaded: %1 has no entry").arg(path));
        return nullptr;
    }
    // Kept loaded to the end: the engine does not survive being unloaded.
    g_parts = entryFrom(entry)();
    return g_parts;
}

bool isBlank(const QString& url)
{
    return url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
}

// A pane standing in for the engine's pane until its first navigation to a
// real address, which loads the engine and hands everything to the engine's
// pane inside it from then on.
class DeferredWebPane : public WebPane {
public:
    DeferredWebPane(const QString& name, QWidget* parent)
        : WebPane(parent)
        , name_(name)
    {
        setObjectName(name);
    }

    QString name() const override { return name_; }

    void Navigate(const QString& url) override
    {
        if (inner_) {
            inner_->Navigate(url);
            return;
        }
        if (!raiseBeforeNavigate(url))
            return;
        location_ = url;
        if (isBlank(url)) {
            // Like a browser, a new navigation stops one that has not started.
            pending_.reset();
            emit NavigateComplete(url, true);
            return;
        }
        defer({url, std::nullopt, {}});
    }

    void NavigatePost(const QString& url, const QByteArray& postData, const QByteArray& headers) override
    {
        if (inner_) {
            inner_->NavigatePost(url, postData, headers);
            return;
        }
        if (!raiseBeforeNavigate(url))
            return;
        location_ = url;
        defer({url, postData, headers});
    }

    QString LocationURL() const override { return inner_ ? inner_->LocationURL() : location_; }

    void Refresh() override
    {
        if (inner_)
            inner_->Refresh();
    }

    void setBrowsable(bool browsable) override
    {
        browsable_ = browsable;
        if (inner_)
            inner_->setBrowsable(browsable);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        WebPane::resizeEvent(event);
        if (inner_)
            inner_->setGeometry(rect());
    }

private:
    struct Navigation {
        QString url;
        std::optional<QByteArray> postData; // a POST when set
        QByteArray headers;
    };

    // The engine is loaded once the program gets back to its event loop:
    // start-up sends a pane to a page and at once to "about:blank" (the
    // page never loads then, as in a browser), and a video started with the
    // program shows its first frame without waiting for the engine.
    void defer(Navigation navigation)
    {
        const bool scheduled = pending_.has_value();
        pending_ = std::move(navigation);
        if (!scheduled)
            QTimer::singleShot(0, this, [this] { startPending(); });
    }

    void startPending()
    {
        if (!pending_ || inner_)
            return;
        const Navigation n = *std::exchange(pending_, std::nullopt);
        if (!makeInner())
            return;
        quietly([&] {
            if (n.postData)
                inner_->NavigatePost(n.url, *n.postData, n.headers);
            else
                inner_->Navigate(n.url);
        });
    }

    bool raiseBeforeNavigate(const QString& url)
    {
        bool cancel = false;
        emit BeforeNavigate2(url, cancel);
        return !cancel;
    }

    // The engine's pane raises BeforeNavigate2 again for the navigation
    // handed to it, which the handlers allowed already.
    template <typename F> void quietly(F&& navigate)
    {
        quiet_ = true;
        navigate();
        quiet_ = false;
    }

    bool makeInner()
    {
        WebEngineParts* parts = WebEngine::parts();
        if (!parts) {
            // As the engine reports an address it cannot load.
            emit NavigateComplete(location_, false);
            emit NavigateError(location_, 0);
            emit DownloadComplete();
            return false;
        }
        inner_ = parts->createPane(name_, this);
        inner_->setBrowsable(browsable_);
        inner_->setGeometry(rect());
        inner_->show();
        connect(
            inner_, &WebPane::BeforeNavigate2, this,
            [this](const QString& url, bool& cancel) {
                if (!quiet_)
                    emit BeforeNavigate2(url, cancel);
            },
            Qt::DirectConnection);
        connect(
            inner_, &WebPane::NewWindow2, this, [this](NewWindowRequest& request) { emit NewWindow2(request); },
            Qt::DirectConnection);
        connect(inner_, &WebPane::NavigateComplete, this, &WebPane::NavigateComplete, Qt::DirectConnection);
        connect(inner_, &WebPane::NavigateError, this, &WebPane::NavigateError, Qt::DirectConnection);
        connect(inner_, &WebPane::NavigateEnded, this, &WebPane::NavigateEnded, Qt::DirectConnection);
        connect(inner_, &WebPane::FileNotShown, this, &WebPane::FileNotShown, Qt::DirectConnection);
        connect(inner_, &WebPane::DownloadComplete, this, &WebPane::DownloadComplete, Qt::DirectConnection);
        return true;
    }

    QString name_;
    QString location_ = QStringLiteral("about:blank");
    bool quiet_ = false;
    bool browsable_ = true;
    WebPane* inner_ = nullptr;
    std::optional<Navigation> pending_;
};

} // namespace

void WebEngine::loadBeforeApplication()
{
    load();
}

WebEngineParts* WebEngine::parts()
{
    return load();
}

bool WebEngine::isLoaded()
{
    return g_parts || mipoWebEngineParts;
}

QString WebEngine::modulePath()
{
    static const char* const name = "mipoview-webengine.so";
    // The program's folder, also before the application object exists.
    const QString beside = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath()
        + QLatin1Char('/') + QLatin1String(name);
    if (QFileInfo::exists(beside))
        return beside;
#ifdef MIPO_WEBENGINE_MODULE
    return QStringLiteral(MIPO_WEBENGINE_MODULE);
#else
    return beside;
#endif
}

WebPane* DeferredWebPaneFactory::create(const QString& name, QWidget* parent)
{
    if (WebEngine::isLoaded()) {
        if (WebEngineParts* parts = WebEngine::parts())
            return parts->createPane(name, parent);
    }
    return new DeferredWebPane(name, parent);
}

bool DeferredWebPaneFactory::engineRunning() const
{
    return WebEngine::isLoaded();
}

} // namespace mipo::platform
