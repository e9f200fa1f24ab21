#include "platform/webengine/FlashUrlScheme.h"

#include "platform/OwnEnvironment.h"
#include "platform/RegularFile.h"
#include "platform/Trace.h"
#include "platform/WrittenFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

static void initFlashPageResources()
{
    Q_INIT_RESOURCE(flashpage);
}

namespace mipo::platform {

namespace {

QByteArray mimeOf(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("js"))
        return "text/javascript";
    if (ext == QLatin1String("wasm"))
        return "application/wasm";
    if (ext == QLatin1String("html"))
        return "text/html";
    if (ext == QLatin1String("swf"))
        return "application/x-shockwave-flash";
    if (ext == QLatin1String("json") || ext == QLatin1String("map"))
        return "application/json";
    return "application/octet-stream";
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void addScript(QWebEngineProfile* profile, const QString& name, const QString& source)
{
    QWebEngineScript s;
    s.setName(name);
    s.setSourceCode(source);
    s.setInjectionPoint(QWebEngineScript::DocumentCreation);
    s.setWorldId(QWebEngineScript::MainWorld);
    s.setRunsOnSubFrames(false);
    profile->scripts()->insert(s);
}

// Serves a file from inside a folder only: no "..", no links out of it.
QString inside(const QString& folder, const QString& relative)
{
    if (folder.isEmpty())
        return {};
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString path = QFileInfo(QDir(root).filePath(QDir::cleanPath(relative))).canonicalFilePath();
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + QLatin1Char('/')))
        return {};
    return path;
}

bool isCodeName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.-]+\\.wasm$"));
    return pattern.match(name).hasMatch();
}

// Opens a file to serve. One on the disk (a game, the emulator's) is opened
// once, as it is looked at, and only when it is a regular file: a FIFO that
// took a game's place after the player looked at it would hold the window
// until someone wrote to it.
bool served(QFile& device, const QString& file, FileProblem& problem)
{
    if (!file.startsWith(QLatin1String(":/")))
        return openRegularFile(device, file, nullptr, &problem);
    device.setFileName(file);
    return device.open(QIODevice::ReadOnly);
}

bool g_registered = false;
FlashUrlScheme* g_instance = nullptr;
QWebEngineProfile* g_profile = nullptr;

} // namespace

void FlashUrlScheme::registerScheme()
{
    if (g_registered)
        return;
    g_registered = true;
    // The web engine shares its drawing contexts with the application's; that
    // can only be asked for before the application object exists.
    if (!QCoreApplication::instance() && !drawsWithoutGpu())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QWebEngineUrlScheme scheme(Scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled
                    | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

FlashUrlScheme* FlashUrlScheme::instance()
{
    profile();
    return g_instance;
}

QWebEngineProfile* FlashUrlScheme::profile()
{
    if (g_profile)
        return g_profile;
    registerScheme();
    initFlashPageResources();
    // Off the record: nothing of the games is kept on disk. Parented to the
    // application so it goes before the engine shuts down.
    g_profile = new QWebEngineProfile(QCoreApplication::instance());
    g_instance = new FlashUrlScheme(g_profile);
    g_profile->installUrlSchemeHandler(Scheme, g_instance);
    addScript(g_profile, QStringLiteral("mipo-fetch"), readText(QStringLiteral(":/flashpage/fetch-shim.js")));
    addScript(g_profile, QStringLiteral("qwebchannel"), readText(QStringLiteral(":/qtwebchannel/qwebchannel.js")));
    return g_profile;
}

QString FlashUrlScheme::ruffleFolder()
{
    QStringList candidates;
    // A folder named on purpose is the one looked at: when it lacks the
    // files, the game page says so rather than quietly using another copy.
    if (!qEnvironmentVariableIsEmpty("MIPO_RUFFLE_DIR")) {
        candidates << qEnvironmentVariable("MIPO_RUFFLE_DIR");
    } else {
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/ruffle");
#ifdef MIPO_RUFFLE_DIR
        candidates << QStringLiteral(MIPO_RUFFLE_DIR);
#endif
    }
    for (const QString& c : candidates) {
        if (QFileInfo::exists(c + QStringLiteral("/ruffle.js")))
            return c;
    }
    return {};
}

QString FlashUrlScheme::addMovie(const QString& path)
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    movies_.insert(token, path);
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        name = QStringLiteral("movie.swf");
    return QString::fromLatin1(Origin) + QStringLiteral("/movie/") + token + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

void FlashUrlScheme::removeMovie(const QString& url)
{
    const QStringList parts = QUrl(url).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() >= 2 && parts[0] == QLatin1String("movie"))
        movies_.remove(parts[1]);
}

QString FlashUrlScheme::expectedCodeFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/mipoview/emulator-code");
}

QString FlashUrlScheme::expectedCode()
{
    QFile f;
    if (!openRegularFile(f, expectedCodeFile()))
        return {};
    const QString name = QString::fromUtf8(f.read(256)).trimmed();
    if (!isCodeName(name) || inside(ruffleFolder(), name).isEmpty())
        return {};
    return name;
}

void FlashUrlScheme::rememberCode(const QString& name)
{
    if (!isCodeName(name) || name == expectedCode())
        return;
    // Only a hint: a failed write costs the next start its head start, nothing more.
    const QString path = expectedCodeFile();
    // Nor is anything but a file of its own replaced for it.
    QDir().mkpath(QFileInfo(path).path());
    WriteFailure failure;
    if (!writeWholeFile(path, name.toUtf8() + '\n', &failure))
        trace(QStringLiteral("emulator code not remembered: %1: %2").arg(path, writeFailureCause(failure)));
}

void FlashUrlScheme::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    if (url.host() != QLatin1String("local")) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QString path = url.path();
    QString file;
    if (path.startsWith(QLatin1String("/app/"))) {
        const QString name = path.mid(5);
        if (!name.contains(QLatin1Char('/')))
            file = QStringLiteral(":/flashpage/") + name;
    } else if (path.startsWith(QLatin1String("/ruffle/"))) {
        const QString name = path.mid(8);
        file = inside(ruffleFolder(), name);
        if (!file.isEmpty() && !name.contains(QLatin1Char('/'))) {
            emulatorRequests_ << name;
            if (emulatorRequests_.size() > 100)
                emulatorRequests_.removeFirst();
            // After the answer is on its way: a first write waits for the disk.
            QMetaObject::invokeMethod(this, [name] { rememberCode(name); }, Qt::QueuedConnection);
        }
    } else if (path.startsWith(QLatin1String("/movie/"))) {
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.size() >= 2)
            file = movies_.value(parts[1]);
    }
    if (file.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* device = new QFile(job);
    FileProblem problem = FileProblem::Missing;
    if (!served(*device, file, problem)) {
        const bool refused = problem == FileProblem::Unreadable || problem == FileProblem::OpenFailed;
        job->fail(refused ? QWebEngineUrlRequestJob::RequestDenied : QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(path.startsWith(QLatin1String("/movie/")) ? QByteArray("application/x-shockwave-flash") : mimeOf(file), device);
}

} // namespace mipo::platform
