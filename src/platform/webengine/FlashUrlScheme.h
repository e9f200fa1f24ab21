#pragma once

#include <QHash>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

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

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    QHash<QString, QString> movies_; // token -> path
};

} // namespace mipo::platform
