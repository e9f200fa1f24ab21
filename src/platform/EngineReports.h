#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>

namespace mipo::platform {

// What the web engine told a pane, one thing at a time and in the engine's
// own terms, never yet interpreted. The engine's reports are hints about
// what happened, not a log of navigations: some never come, some come late
// and name the wrong address (see the recordings of the real engine in
// tests/platform_media/web/recorded/ and the simulated engine made from
// them, tests/support/SimEngine.h). A web pane's decisions read them; the
// tests record them from the real engine and compare orders of them.
struct EngineReport {
    enum class Kind {
        Asked,          // acceptNavigationRequest: url, navigation, mainFrame, accepted (the pane's answer)
        Started,        // loadingChanged with LoadStartedStatus (loadStarted always comes with it): url
        UrlChanged,     // urlChanged: url
        Leaves,         // the request interceptor saw a main-frame request leave: method, url, body, blocked
        Ended,          // loadingChanged with Succeeded, Failed or Stopped: end, url, errorCode, domain, httpStatus, errorPage
        Finished,       // loadFinished: ok
        Download,       // downloadRequested: url, mimeType, ofPage (the pane's own page asked for it)
        ErrorPageReady, // the pane's script on the engine's page of a failure says it is ready (again after each write into it)
        Queued, // a call the pane queued through the event loop comes back: url and `of`, the kind of report it was queued at
        Screen, // the answer of a check of what the main frame shows: shows, url, write
        Act,    // not the engine's: what the pane asked of it, at this point (recordings only): act, url
    };
    // How a navigation came about, as acceptNavigationRequest names it.
    enum class Navigation { Typed, Link, Form, BackForward, Reload, Redirect, Other };
    enum class End { Succeeded, Failed, Stopped };
    // QWebEngineLoadingInfo's error domains.
    enum class Domain { None, Internal, Connection, Certificate, Http, Ftp, Dns, HttpStatus };
    // What the main frame shows: a page of the site (or any but the
    // engine's page of a failure), the engine's page of a failure, or the
    // pane's own page written over it (write: the write's number).
    enum class Shows { Page, ErrorPage, OwnPage };

    Kind kind = Kind::Started;
    QUrl url;

    Navigation navigation = Navigation::Typed; // Asked
    bool mainFrame = true;                     // Asked
    bool accepted = true;                      // Asked
    QByteArray method = "GET";                 // Leaves
    bool body = false;                         // Leaves: the request carries a body
    bool blocked = false;                      // Leaves: the pane blocked it
    End end = End::Succeeded;                  // Ended
    int errorCode = 0;                         // Ended: the engine's (negative) code, or the HTTP status in HttpStatus
    Domain domain = Domain::None;              // Ended
    int httpStatus = 0;                        // Ended: the site's status where the engine names it
    bool errorPage = false;                    // Ended: the engine's page of a failure took the place
    bool ok = true;                            // Finished
    QString mimeType;                          // Download
    bool ofPage = true;                        // Download
    Kind of = Kind::Asked;                     // Queued
    Shows shows = Shows::Page;                 // Screen
    int write = 0;                             // Screen
    QString act;                               // Act: "load", "post", "reload", "back", "stop", ...

    // Sampled as the report arrives.
    int historyIndex = -1;
    int historyCount = 0;
    bool loading = false; // isLoading()
    QUrl pageUrl;         // the page's url()
    qint64 atMs = 0;      // a monotonic time; kept in recordings, never compared

    bool operator==(const EngineReport&) const = default;
};

// One report a line, stable and readable, for instance
//   ended failed url=/a code=-102 domain=connection http=0 errorpage=1 | hist=1/2 loading=0 page=/a t=37
// Addresses below `root` (as "http://127.0.0.1:8080") are written as their
// path and query; others whole. Without the time (withTime false) two
// lines compare equal when the reports are the same order-wise.
QString formatReport(const EngineReport& report, const QString& root = {}, bool withTime = true);
// The report of a line formatReport wrote (the addresses as written there,
// the time 0 when the line has none); nothing for any other line.
std::optional<EngineReport> parseReport(QStringView line);

// Reports a line each; and back, skipping empty lines and those starting
// with '#'. Nothing when a line is neither a report nor skipped.
QString formatReports(const QList<EngineReport>& reports, const QString& root = {}, bool withTime = true);
std::optional<QList<EngineReport>> parseReports(QStringView text);

// The names the text form gives.
QString nameOf(EngineReport::Kind kind);
QString nameOf(EngineReport::Navigation navigation);

} // namespace mipo::platform
