#include "platform/OwnEnvironment.h"

#include "platform/ProgramStart.h"
#include "platform/TempFolders.h"
#include "platform/Trace.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <unistd.h>

namespace mipo::platform {

namespace {

// The switches the web engine reads once, when it starts.
class EngineSwitches {
public:
    explicit EngineSwitches(const QString& given)
        : switches_(given.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    {
    }

    // Adds a switch unless the user gave it already (with any value); the
    // names of a feature switch (--disable-features=A,B) join those there.
    void add(const QString& name, const QString& value = {})
    {
        const QString prefix = name + QLatin1Char('=');
        for (QString& s : switches_) {
            if (s == name)
                return;
            if (!s.startsWith(prefix))
                continue;
            if (name.endsWith(QLatin1String("-features")) && !s.mid(prefix.size()).split(QLatin1Char(',')).contains(value))
                s += QLatin1Char(',') + value;
            return;
        }
        switches_ << (value.isEmpty() ? name : prefix + value);
    }

    QString joined() const { return switches_.join(QLatin1Char(' ')); }

private:
    QStringList switches_;
};

} // namespace

QProcessEnvironment ownVariables(const QProcessEnvironment& start, const OwnEnvironmentFacts& facts)
{
    QProcessEnvironment own;
    const auto setUnlessGiven = [&](const QString& name, const QString& value) {
        if (start.value(name).isEmpty())
            own.insert(name, value);
    };

    const QString flagsName = QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS");
    EngineSwitches engine(start.value(flagsName));
    if (facts.root) {
        own.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        engine.add(QStringLiteral("--no-sandbox"));
    }
    // Measured with a small game, each of the next three keeps tens of
    // megabytes off the machine without the game starting or playing
    // slower. A game page and the spare page kept warm for the next game are
    // of one site and share a renderer process, with one copy of the
    // emulator's compiled code; pages of other sites still get their own.
    engine.add(QStringLiteral("--renderer-process-limit"), QStringLiteral("1"));
    // The sound of the pages is played from the program's own process
    // rather than from a process of its own.
    engine.add(QStringLiteral("--disable-features"), QStringLiteral("AudioServiceOutOfProcess"));
    // The engine's processes free a large block (the emulator's code while
    // it compiles, its buffers) back to the system rather than keeping it
    // for later: blocks kept that way added up to a hundred megabytes.
    setUnlessGiven(QStringLiteral("MALLOC_MMAP_THRESHOLD_"), QStringLiteral("131072"));
    if (facts.withoutGpu) {
        // Drawn on the processor from the page to the screen (the web engine
        // side draws its views that way too). Before the application, the
        // software rasteriser's OpenGL is left out altogether; loaded later,
        // the engine still wants the context it would have shared, and a
        // video start has no use for the fallback.
        engine.add(QStringLiteral("--disable-gpu"));
        if (facts.engineBeforeApplication)
            setUnlessGiven(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    }
    // The engine's own pages (a page that cannot be reached, for example)
    // speak the program's language.
    engine.add(QStringLiteral("--lang"), QStringLiteral("zh-CN"));
    if (!facts.tracing) {
        // Only fatal errors of the engine's own log.
        engine.add(QStringLiteral("--log-level"), QStringLiteral("3"));
        // OpenAL (a sound output GStreamer may try) logs its errors unless told not to.
        setUnlessGiven(QStringLiteral("ALSOFT_LOGLEVEL"), QStringLiteral("0"));
    }
    if (engine.joined() != start.value(flagsName))
        own.insert(flagsName, engine.joined());
    // The engine sets this one for the graphics library itself when it
    // starts, whatever it was; set here first, that later setting leaves the
    // environment as it is.
    const QString s3tcName = QStringLiteral("force_s3tc_enable");
    if (start.value(s3tcName) != QLatin1String("true"))
        own.insert(s3tcName, QStringLiteral("true"));
    return own;
}

void setOwnEnvironment(bool engineBeforeApplication)
{
    Q_ASSERT(!QCoreApplication::instance());
    const QProcessEnvironment& start = StartEnvironment();
    TempFolders::provideRuntimeFolder();
    const QProcessEnvironment own = ownVariables(start,
                                                 {.engineBeforeApplication = engineBeforeApplication,
                                                  .root = ::geteuid() == 0,
                                                  .withoutGpu = drawsWithoutGpu(),
                                                  .tracing = tracing()});
    for (const QString& name : own.keys())
        qputenv(name.toLocal8Bit().constData(), own.value(name).toLocal8Bit());
}

bool drawsWithoutGpu()
{
    // A graphics device shows as a render node (or NVIDIA's control device);
    // QT_QUICK_BACKEND, when set, says which way to draw.
    static const bool without = [] {
        if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            return qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software");
        return QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty()
            && !QFileInfo::exists(QStringLiteral("/dev/nvidiactl"));
    }();
    return without;
}

} // namespace mipo::platform
