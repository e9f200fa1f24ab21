#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWebEngineUrlSchemeHandler>
#include <utility>

class QWebEngineProfile;

namespace mipo::platform {

// Everything the game host's web page loads comes from the program itself
// through the "mipo-flash" URL scheme, one origin "mipo-flash://local":
//   /app/...     the host page and its scripts (compiled in),
//   /ruffle/...  the Flash player emulator's files,
//   /movie/<token>/<name>  a local movie the program handed over.
// Nothing else on the disk can be reached through it.
class FlashUrlScheme : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr const char* Scheme = "mipo-flash";
    static constexpr const char* Origin = "mipo-flash://local";

    // Registers the scheme and, when running as root, turns the engine's
    // sandbox off (it refuses to start otherwise). Must run before the first
    // web engine object exists, best before the application object; later
    // calls do nothing.
    static void registerScheme();

    // The profile every game page uses, with this handler installed and the
    // page scripts injected. Created on first use; lives until the program ends.
    static QWebEngineProfile* profile();
    static FlashUrlScheme* instance();

    // Makes a local file reachable and answers its address.
    QString addMovie(const QString& path);
    void removeMovie(const QString& url);

    // Folder of the emulator's files: $MIPO_RUFFLE_DIR when it is set, else
    // "ruffle" beside the program or the build tree's node_modules; empty
    // when the files are not there.
    static QString ruffleFolder();

    // The file of compiled code ("<name>.wasm") the emulator asked for last,
    // in this run or an earlier one, when it is still among the emulator's
    // files; else empty. A game page fetches and compiles it from its start,
    // while the emulator's own scripts load.
    static QString expectedCode();
    // Where that name is kept between runs.
    static QString expectedCodeFile();
    // Keeps the name there for the next start (public for the tests of what it writes).
    static void rememberCode(const QString& name);
    // The emulator's files pages asked for since the last call, oldest
    // first, the last hundred at most (for tests).
    QStringList takeEmulatorRequests() { return std::exchange(emulatorRequests_, {}); }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    QHash<QString, QString> movies_; // token -> path
    QStringList emulatorRequests_;
};

} // namespace mipo::platform
