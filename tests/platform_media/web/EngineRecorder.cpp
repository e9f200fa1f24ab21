/*
 * Records what a web engine page does while a scenario's steps are taken, as a list of
 * EngineReport entries. The constructor writes pages to the site fixture and maps each scenario
 * address to a real URL, and keeps the reverse map so that reports name addresses by their
 * scenario path. run builds a Run: a shown view whose page is set up as the program's pane, plus
 * an interceptor. Run reports navigation questions, main-frame requests, load starts and ends, URL
 * changes, downloads and error-page console messages, and it takes steps through ScenarioSteps. A
 * run ends after its steps once the page is at rest, a sentinel page has loaded with no new
 * reports, and a screen-check script has answered; otherwise it ends at the time limit.
 */
#include "EngineRecorder.h"

#include "platform/webengine/OwnPageHtml.h"
#include "platform/webengine/PaneEngineSetup.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

using mipo::platform::EngineReport;
using mipo::testing::Answer;
using mipo::testing::Scenario;
using mipo::testing::Step;
using Kind = EngineReport::Kind;

namespace {

// How long a run may take to come to rest on a loaded machine.
constexpr int kRunLimitMs = 30000;

// A port nobody listens on: one the system gave and took back.
quint16 closedPort()
{
    // Port 0 makes the system pick a free port, which is then closed again. A request to it is
    // expected to be refused. If listening fails, port 9 is used instead.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 9;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// A one-to-one mapping; any value outside the listed enumerators is reported as Other.
EngineReport::Navigation navigationOf(QWebEnginePage::NavigationType type)
{
    using N = EngineReport::Navigation;
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked: return N::Link;
    case QWebEnginePage::NavigationTypeTyped: return N::Typed;
    case QWebEnginePage::NavigationTypeFormSubmitted: return N::Form;
    case QWebEnginePage::NavigationTypeBackForward: return N::BackForward;
    case QWebEnginePage::NavigationTypeReload: return N::Reload;
    case QWebEnginePage::NavigationTypeRedirect: return N::Redirect;
    case QWebEnginePage::NavigationTypeOther: return N::Other;
    }
    return N::Other;
}

// A one-to-one mapping; any value outside the listed enumerators is reported as None.
EngineReport::Domain domainOf(QWebEngineLoadingInfo::ErrorDomain domain)
{
    using D = EngineReport::Domain;
    switch (domain) {
    case QWebEngineLoadingInfo::NoErrorDomain: return D::None;
    case QWebEngineLoadingInfo::InternalErrorDomain: return D::Internal;
    case QWebEngineLoadingInfo::ConnectionErrorDomain: return D::Connection;
    case QWebEngineLoadingInfo::CertificateErrorDomain: return D::Certificate;
    case QWebEngineLoadingInfo::HttpErrorDomain: return D::Http;
    case QWebEngineLoadingInfo::FtpErrorDomain: return D::Ftp;
    case QWebEngineLoadingInfo::DnsErrorDomain: return D::Dns;
    case QWebEngineLoadingInfo::HttpStatusCodeDomain: return D::HttpStatus;
    }
    return D::None;
}

// The body that every Post step sends.
const QByteArray kFormBody = "username=me&password=pw";

} // namespace

// One run of a scenario: a fresh page in a shown view, its signals and
// questions recorded, its steps taken when their moment comes.
class EngineRecorder::Run : public QObject {
public:
    // ScenarioSteps gets three callbacks: one that asks whether the page is at rest, a timer
    // scheduler parented to this run so that a pending step dies with the run, and take, which
    // performs a step. says_ holds the console texts the pane's scripts use; Page compares
    // messages against its errorPage text.
    Run(EngineRecorder& recorder, const Scenario& scenario)
        : recorder_(recorder)
        , scenario_(scenario)
        , steps_(scenario,
                 {[this] { return atRest(); },
                  [this](int ms, std::function<void()> fire) { QTimer::singleShot(ms, Qt::PreciseTimer, this, std::move(fire)); },
                  [this](const Step& step) { take(step); }})
        , says_{QStringLiteral("rec-offer"), QStringLiteral("rec-back"), QStringLiteral("rec-error-page-ready"),
                QStringLiteral("rec-other-page"), QStringLiteral("rec-page-back")}
    {
        window_.resize(400, 300);
        view_ = new QWebEngineView(&window_);
        view_->setGeometry(0, 0, 400, 300);
        // The page is set on the view before setUpPanePage, which also receives the interceptor.
        // The interceptor is parented to this run.
        page_ = new Page(*this);
        view_->setPage(page_);
        mipo::platform::setUpPanePage(*page_, new Requests(*this), says_);
        window_.show();
        // This only sets a flag; loadingChanged checks and clears it to confirm that each start
        // came with a loadStarted signal.
        connect(page_, &QWebEnginePage::loadStarted, this, [this] { loadStarted_ = true; });
        connect(page_, &QWebEnginePage::loadingChanged, this, &Run::loadingChanged);
        connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            EngineReport r = report(Kind::Finished);
            r.ok = ok;
            add(r);
        });
        connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
            EngineReport r = report(Kind::UrlChanged);
            r.url = recorder_.scenarioUrl(url);
            add(r);
        });
        // The download is matched to the scenario path and MIME type. ofPage is set without asking
        // the download for its page.
        connect(page_->profile(), &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* download) {
            EngineReport r = report(Kind::Download);
            r.url = recorder_.scenarioUrl(download->url());
            r.mimeType = download->mimeType();
            // Qt 6.4's page() crashes for a download of an address the
            // pane loaded itself; a run has one page anyway.
            r.ofPage = true;
            add(r);
        });
        // When the sentinel finishes, progress may either finish the run or load the sentinel
        // again.
        connect(&sentinel_, &QWebEnginePage::loadFinished, this, [this] {
            sentinelLoading_ = false;
            progress();
        });
        // On timeout the nested loop quits while done_ is still false, which record reports as a
        // problem.
        limit_.setSingleShot(true);
        connect(&limit_, &QTimer::timeout, &loop_, &QEventLoop::quit);
    }

    // Both objects are deleted here, in the body, before the members and the QObject children
    // (such as the Requests interceptor) are destroyed.
    ~Run() override
    {
        // The page first, while the interceptor it names is still there.
        delete view_;
        delete page_;
    }

    // Starts the clock and the time limit, queues the first progress, and blocks in a nested loop
    // until progress or the limit quits it. On timeout, problem names the index of the next step
    // and the step count. The reports gathered so far are returned either way.
    QList<EngineReport> record(QString* problem)
    {
        clock_.start();
        limit_.start(kRunLimitMs);
        QTimer::singleShot(0, this, [this] { progress(); });
        loop_.exec();
        if (!done_ && problem)
            *problem = QStringLiteral("the run did not come to rest in %1 ms (step %2 of %3 next)")
                           .arg(kRunLimitMs)
                           .arg(steps_.next())
                           .arg(scenario_.steps.size());
        return reports_;
    }

private:
    // A page on the pane profile that hands every navigation question to Run::asked. It turns the
    // console message equal to says_.errorPage into an ErrorPageReady report.
    class Page : public QWebEnginePage {
    public:
        explicit Page(Run& run)
            : QWebEnginePage(mipo::platform::paneProfile())
            , run_(run)
        {
        }

    protected:
        bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
        {
            return run_.asked(url, type, isMainFrame);
        }
        void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override
        {
            if (message == run_.says_.errorPage)
                run_.add(run_.report(Kind::ErrorPageReady));
        }

    private:
        Run& run_;
    };

    // Reports only main-frame requests. An address whose answer is Blocked is blocked before its
    // report is added, so the report's blocked flag matches what was done.
    class Requests : public QWebEngineUrlRequestInterceptor {
    public:
        explicit Requests(Run& run)
            : QWebEngineUrlRequestInterceptor(&run)
            , run_(run)
        {
        }
        void interceptRequest(QWebEngineUrlRequestInfo& info) override
        {
            if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
                return;
            EngineReport r = run_.report(Kind::Leaves);
            r.url = run_.recorder_.scenarioUrl(info.requestUrl());
            r.method = info.requestMethod();
            r.body = r.method == "POST";
            r.blocked = mipo::testing::answerOf(r.url.toString()) == Answer::Blocked;
            if (r.blocked)
                info.block(true);
            run_.add(r);
        }

    private:
        Run& run_;
    };

    // A snapshot taken at the moment of reporting: history position and count, whether the page is
    // loading, the page URL as a scenario path, and milliseconds since record started.
    EngineReport report(Kind kind) const
    {
        EngineReport r;
        r.kind = kind;
        const QWebEngineHistory* history = page_->history();
        r.historyIndex = int(history->currentItemIndex());
        r.historyCount = int(history->count());
        r.loading = page_->isLoading();
        r.pageUrl = recorder_.scenarioUrl(page_->url());
        r.atMs = clock_.elapsed();
        return r;
    }

    // Started resets the count of error-page readies, and Started or Ended marks that the engine
    // began something since the last act. Every report except Act queues a progress. Act is added
    // from inside take, while steps are already being taken.
    void add(const EngineReport& r)
    {
        reports_ << r;
        if (r.kind == Kind::Started)
            readiesSinceStart_ = 0;
        if (r.kind == Kind::Started || r.kind == Kind::Ended)
            begunSinceAct_ = true;
        if (r.kind == Kind::ErrorPageReady)
            ++readiesSinceStart_;
        steps_.heard(r.kind);
        if (r.kind != Kind::Act)
            QTimer::singleShot(0, this, [this] { progress(); });
    }

    // Accepts unless the address's answer is Declined. For a main frame, queued_ keeps atRest
    // false until the queued call runs. Its Queued report then shows where a call queued during
    // the question lands among the other reports.
    bool asked(const QUrl& url, QWebEnginePage::NavigationType type, bool mainFrame)
    {
        EngineReport r = report(Kind::Asked);
        r.url = recorder_.scenarioUrl(url);
        r.navigation = navigationOf(type);
        r.mainFrame = mainFrame;
        r.accepted = mipo::testing::answerOf(r.url.toString()) != Answer::Declined;
        add(r);
        if (mainFrame) {
            // Where a call queued now comes back among the reports.
            ++queued_;
            QMetaObject::invokeMethod(
                this,
                [this, url = r.url] {
                    --queued_;
                    EngineReport q = report(Kind::Queued);
                    q.of = Kind::Asked;
                    q.url = url;
                    add(q);
                },
                Qt::QueuedConnection);
        }
        return r.accepted;
    }

    // A start becomes a Started report. Any other status becomes Ended: succeeded, failed, or else
    // stopped. httpStatus is filled only when the error domain says the code is an HTTP status;
    // otherwise it is 0.
    void loadingChanged(const QWebEngineLoadingInfo& info)
    {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            // loadStarted comes with every start, just before; were it
            // ever alone, the reports would need it.
            if (!std::exchange(loadStarted_, false))
                unpaired_ = true;
            EngineReport r = report(Kind::Started);
            r.url = recorder_.scenarioUrl(info.url());
            add(r);
            return;
        }
        EngineReport r = report(Kind::Ended);
        r.url = recorder_.scenarioUrl(info.url());
        r.end = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ? EngineReport::End::Succeeded
            : info.status() == QWebEngineLoadingInfo::LoadFailedStatus      ? EngineReport::End::Failed
                                                                            : EngineReport::End::Stopped;
        r.errorCode = info.errorCode();
        r.domain = domainOf(info.errorDomain());
        r.httpStatus = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ? info.errorCode() : 0;
        r.errorPage = info.isErrorPage();
        add(r);
    }

    // Takes every step whose moment has come, and ends the run once the
    // page is at rest where the scenario ends.
    void progress()
    {
        // Once done, later queued calls do nothing.
        if (done_)
            return;
        steps_.progress();
        if (!steps_.done())
            return;
        // When the scenario ends on a failure, the error page must have reported ready more often
        // than the number of writes since the last start. After one Write, for example, two
        // ErrorPageReady reports are needed.
        if (!screenAsked_ && !sentinelLoading_ && atRest() && (!scenario_.endsOnFailure || readiesSinceStart_ > writes_)) {
            // Whatever the engine still had to tell of this page comes
            // before a page of its own that another page loads now (both
            // pages share one renderer): once one has loaded with nothing
            // told meanwhile, the run is over but for the screen's check.
            if (sentinelSaw_ == reports_.size()) {
                screenAsked_ = true;
                checkScreen();
                return;
            }
            // sentinelSaw_ starts at -1, so the first time the run is at rest it always loads the
            // sentinel. A second pass with an unchanged report count moves on to the screen check.
            sentinelSaw_ = reports_.size();
            sentinelLoading_ = true;
            sentinel_.load(recorder_.sentinelUrl());
            return;
        }
        // The screen check's callback adds a report and so queues this call again. The run ends
        // once the page is also at rest there.
        if (screenAnswered_ && atRest()) {
            done_ = true;
            loop_.quit();
        }
    }

    // Nothing more to come: the engine has begun what the last act asked
    // for, and all it began has ended.
    bool atRest() const { return begunSinceAct_ && !page_->isLoading() && queued_ == 0 && scripts_ == 0; }

    // Logs the act with its scenario path, then performs it. Stop and Write leave begunSinceAct_
    // as it is, so atRest does not wait for a start or an end after them.
    void take(const Step& step)
    {
        EngineReport act = report(Kind::Act);
        act.act = mipo::testing::actName(step.what);
        act.url = step.path.isEmpty() ? QUrl() : QUrl(step.path);
        add(act);
        if (step.what != Step::Do::Stop && step.what != Step::Do::Write)
            begunSinceAct_ = false;
        switch (step.what) {
        // An unknown path maps to an empty QUrl, because realUrl uses a default value.
        case Step::Do::Load: view_->setUrl(recorder_.realUrl(step.path)); break;
        case Step::Do::Post: {
            QWebEngineHttpRequest post(recorder_.realUrl(step.path), QWebEngineHttpRequest::Post);
            post.setPostData(kFormBody);
            post.setHeader("Content-Type", "application/x-www-form-urlencoded");
            page_->load(post);
            break;
        }
        case Step::Do::Reload: page_->triggerAction(QWebEnginePage::Reload); break;
        case Step::Do::Back: page_->history()->back(); break;
        case Step::Do::Stop: page_->triggerAction(QWebEnginePage::Stop); break;
        case Step::Do::Blank: view_->setUrl(QUrl(QStringLiteral("about:blank"))); break;
        // scripts_ keeps the run from being at rest until the script answers. writes_ numbers this
        // write, and that number is passed into the written page. The QPointer skips the callback
        // if the run is already gone.
        case Step::Do::Write: {
            ++scripts_;
            ++writes_;
            using namespace mipo::platform;
            page_->runJavaScript(writeOverEnginePage(ownPageHtml(OwnPage::ComesBack, false, true, 0), says_, writes_), kPaneWorld,
                                 [self = QPointer<Run>(this)](const QVariant&) {
                                     if (!self)
                                         return;
                                     --self->scripts_;
                                     self->progress();
                                 });
            break;
        }
        // The real URL is inserted into the script text, so the engine sees a navigation started
        // by the page's own script.
        case Step::Do::Link:
        case Step::Do::Form: {
            // As the page's own script does it, in its world.
            const QString target = QString::fromLatin1(recorder_.realUrl(step.path).toEncoded());
            page_->runJavaScript(step.what == Step::Do::Link
                                     ? QStringLiteral("var l = document.createElement('a'); l.href = '%1';"
                                                      "document.body.appendChild(l); l.click();")
                                           .arg(target)
                                     : QStringLiteral("var f = document.createElement('form'); f.method = 'post';"
                                                      "f.action = '%1'; var i = document.createElement('input');"
                                                      "i.name = 'u'; i.value = 'me'; f.appendChild(i);"
                                                      "document.body.appendChild(f); f.submit();")
                                           .arg(target));
            break;
        }
        }
    }

    // An answer of "page" means Page. "failure:N" sets write to N and means OwnPage when N is not
    // 0; for example, "failure:2" gives write 2. Any other answer, including "failure:0", means
    // ErrorPage. mid(8) skips the eight characters of "failure:".
    void checkScreen()
    {
        ++scripts_;
        page_->runJavaScript(mipo::platform::screenCheckScript(), mipo::platform::kPaneWorld,
                             [self = QPointer<Run>(this)](const QVariant& answer) {
                                 if (!self)
                                     return;
                                 --self->scripts_;
                                 EngineReport r = self->report(Kind::Screen);
                                 r.url = self->recorder_.scenarioUrl(self->page_->url());
                                 const QString text = answer.toString();
                                 r.write = text.startsWith(QLatin1String("failure:")) ? text.mid(8).toInt() : 0;
                                 r.shows = text == QLatin1String("page") ? EngineReport::Shows::Page
                                     : r.write == 0                      ? EngineReport::Shows::ErrorPage
                                                                         : EngineReport::Shows::OwnPage;
                                 self->screenAnswered_ = true;
                                 self->add(r);
                             });
    }

    EngineRecorder& recorder_;
    const Scenario& scenario_;
    mipo::testing::ScenarioSteps steps_;
    mipo::platform::PaneSays says_;
    QWidget window_;
    QWebEngineView* view_ = nullptr;
    Page* page_ = nullptr;
    // A second page on the same profile, loaded only to find out when the engine has nothing more
    // to report.
    QWebEnginePage sentinel_{mipo::platform::paneProfile()};
    bool sentinelLoading_ = false;
    // The report count when the sentinel was last loaded; -1 means it has not been loaded yet.
    qsizetype sentinelSaw_ = -1;
    QEventLoop loop_;
    QTimer limit_;
    QElapsedTimer clock_;
    QList<EngineReport> reports_;
    int queued_ = 0;
    int scripts_ = 0;
    int writes_ = 0;
    int readiesSinceStart_ = 0;
    // Starts true, so a run whose first act does not load can still come to rest.
    bool begunSinceAct_ = true;
    bool loadStarted_ = false;
    bool screenAsked_ = false;
    bool screenAnswered_ = false;
    bool done_ = false;

public:
    // Public so that EngineRecorder::run can turn it into a problem after the run.
    bool unpaired_ = false;
};

// Writes a page for each address that needs one, and the other answers map to fixture replies or
// to the closed port. real_ maps a scenario path to a URL, and named_ maps the encoded URL back to
// the path. When two addresses share a URL, the later insert wins in named_.
EngineRecorder::EngineRecorder(const SiteFixture& site)
{
    const auto page = [&](const QString& name, const QByteArray& body) {
        site.writeFile(QLatin1Char('/') + name, "<html><body>" + body + "</body></html>");
        return QUrl(site.url(QLatin1Char('/') + name));
    };
    site.writeFile(QStringLiteral("/pack.zip"), "PK");
    sentinel_ = page(QStringLiteral("sentinel.htm"), "sentinel");
    // Computed once, so every Refuse address points at the same closed port.
    const QString refused = QStringLiteral("http://127.0.0.1:%1/refused").arg(closedPort());
    for (const mipo::testing::Address& address : mipo::testing::siteAddresses()) {
        const QString name = address.path.mid(1);
        QUrl url;
        switch (address.answer) {
        case Answer::Page:
        case Answer::Blocked:
        case Answer::Declined: url = page(name + QStringLiteral(".htm"), "page " + name.toUtf8()); break;
        case Answer::SlowPage:
            site.writeFile(QStringLiteral("/slow.htm"), "<html><body>slow</body></html>");
            url = QUrl(site.url(QStringLiteral("/_/reply?status=200&file=slow.htm&delay=300")));
            break;
        case Answer::LoadingPage:
            url = page(QStringLiteral("loading.htm"), "loading<img src='/_/reply?status=200&type=image/png&delay=400'>");
            break;
        case Answer::Stall: url = QUrl(site.stall()); break;
        case Answer::Refuse: url = QUrl(refused); break;
        case Answer::Close: url = QUrl(site.closingRoot() + QStringLiteral("/closed")); break;
        case Answer::NoContent: url = QUrl(site.reply(204)); break;
        case Answer::File:
            url = QUrl(site.reply(200, std::nullopt, QStringLiteral("application/octet-stream"), QStringLiteral("pack.zip")));
            break;
        case Answer::SiteError: url = QUrl(site.reply(502)); break;
        case Answer::Loop: url = QUrl(site.loop()); break;
        case Answer::Redirect: url = QUrl(site.reply(302, site.url(QStringLiteral("/a.htm")))); break;
        case Answer::ScriptGoes:
            url = page(QStringLiteral("script.htm"), "script<script>location.href = '/b.htm';</script>");
            break;
        case Answer::FormGoes:
            url = page(QStringLiteral("formgo.htm"),
                       "formgo<form id='f' method='post' action='/login.htm'><input name='u' value='me'></form>"
                       "<script>document.getElementById('f').submit();</script>");
            break;
        }
        real_.insert(address.path, url);
        named_.insert(QString::fromLatin1(url.toEncoded()), address.path);
    }
}

EngineRecorder::~EngineRecorder() = default;

// Gives an empty QUrl for a path that is not among the site's addresses.
QUrl EngineRecorder::realUrl(const QString& path) const
{
    return real_.value(path);
}

// URLs are matched by their encoded form. Anything unknown, such as about:blank, is returned
// unchanged.
QUrl EngineRecorder::scenarioUrl(const QUrl& real) const
{
    const auto it = named_.constFind(QString::fromLatin1(real.toEncoded()));
    return it == named_.constEnd() ? real : QUrl(*it);
}

// The missing-loadStarted problem is reported only when the run did not already time out.
QList<EngineReport> EngineRecorder::run(const Scenario& scenario, QString* problem)
{
    Run run(*this, scenario);
    QList<EngineReport> reports = run.record(problem);
    if (run.unpaired_ && problem && problem->isEmpty())
        *problem = QStringLiteral("a start was told without loadStarted");
    return reports;
}
