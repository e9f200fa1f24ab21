#include "support/RecordingWebPane.h"
#include "platform/webengine/WebEnginePane.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace mipo::platform;

namespace {

TEST(WebPane, BlankPanesStartNoEngineAndRealAddressesLoad)
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QWidget host;
    host.resize(200, 100);
    WebEnginePaneFactory factory;
    WebPane* pane = factory.create(QStringLiteral("WebBrowser1"), &host);
    EXPECT_EQ(pane->parent(), &host);
    EXPECT_EQ(pane->name(), QStringLiteral("WebBrowser1"));
    EXPECT_EQ(pane->LocationURL(), QStringLiteral("about:blank"));

    std::vector<std::pair<QString, bool>> done;
    QObject::connect(pane, &WebPane::NavigateComplete, [&](const QString& url, bool ok) { done.emplace_back(url, ok); });
    pane->Navigate(QStringLiteral("about:blank"));
    auto* engine = static_cast<WebEnginePane*>(pane);
    EXPECT_EQ(engine->view(), nullptr);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].second);

    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("page.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>tree</body></html>");
    page.close();
    const QString url = QUrl::fromLocalFile(page.fileName()).toString();
    host.show();
    pane->resize(200, 100);
    pane->Navigate(url);
    ASSERT_NE(engine->view(), nullptr);
    EXPECT_EQ(engine->view()->size(), QSize(200, 100));
    EXPECT_EQ(pane->LocationURL(), url);

    QElapsedTimer t;
    t.start();
    while (done.size() < 2 && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1], std::make_pair(url, true));
}

// A page of its own in a temporary folder.
QString writePage(const QTemporaryDir& dir, const QString& name, const QByteArray& html)
{
    QFile page(dir.filePath(name));
    page.open(QIODevice::WriteOnly);
    page.write(html);
    return QUrl::fromLocalFile(page.fileName()).toString();
}

bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 45000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

TEST(WebPane, NewWindowsReadTheFocusedLinkAndDoWhatTheHandlerAnswers)
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir dir;
    const QString target = writePage(dir, QStringLiteral("target.html"), "<html><body>target</body></html>");
    const QString opener = writePage(dir, QStringLiteral("opener.html"),
                                     "<html><body><a id='l' href='target.html' target='_blank'>link</a></body></html>");
    QWidget host;
    host.resize(300, 200);
    host.show();
    WebEnginePaneFactory factory;
    auto* pane = static_cast<WebEnginePane*>(factory.create(QStringLiteral("WebBrowser1"), &host));
    auto* into = static_cast<WebEnginePane*>(factory.create(QStringLiteral("WebBrowser4"), &host));
    pane->resize(300, 200);
    bool loaded = false;
    QObject::connect(pane, &WebPane::NavigateComplete, [&](const QString&, bool ok) { loaded = ok; });
    pane->Navigate(opener);
    ASSERT_TRUE(waitFor([&] { return loaded; }));

    std::vector<std::optional<QString>> hrefs;
    NewWindowRequest::Answer answer = NewWindowRequest::Answer::Open;
    QObject::connect(pane, &WebPane::NewWindow2, [&](NewWindowRequest& r) {
        hrefs.push_back(r.href);
        r.answer = answer;
        r.into = into;
    });
    const auto click = [&](const char* script) {
        const size_t before = hrefs.size();
        pane->view()->page()->runJavaScript(QString::fromLatin1(script));
        return waitFor([&] { return hrefs.size() > before; });
    };

    // Opened as a window of its own, with the focused link read first.
    ASSERT_TRUE(click("var a = document.getElementById('l'); a.focus(); a.click();"));
    EXPECT_EQ(hrefs.back(), target);
    ASSERT_TRUE(waitFor([&] { return pane->openedWindows().size() == 1; }));
    EXPECT_EQ(pane->openedWindows()[0]->LocationURL(), target);

    // A script's window has no focused link; given to another pane, it loads there.
    answer = NewWindowRequest::Answer::Into;
    QStringList intoBefore;
    QObject::connect(into, &WebPane::BeforeNavigate2, [&](const QString& url, bool&) { intoBefore << url; });
    ASSERT_TRUE(click("document.activeElement.blur(); window.open('target.html');"));
    EXPECT_EQ(hrefs.back(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return into->LocationURL() == target; }));
    EXPECT_EQ(intoBefore, QStringList{target});

    // Cancelled: nothing opens anywhere.
    answer = NewWindowRequest::Answer::Cancel;
    ASSERT_TRUE(click("window.open('opener.html');"));
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(pane->openedWindows().size(), 1);
    EXPECT_EQ(into->LocationURL(), target);
}

TEST(WebPane, RecorderLogsNavigationsOfAllItsPanesInOrder)
{
    QWidget host;
    RecordingWebPaneFactory factory;
    WebPane* a = factory.create(QStringLiteral("WebBrowser1"), &host);
    WebPane* b = factory.create(QStringLiteral("WebBrowser2"), &host);
    a->Navigate(QStringLiteral("http://x/tree"));
    b->Navigate(QStringLiteral("about:blank"));
    a->Navigate(QStringLiteral("about:blank"));
    EXPECT_EQ(*factory.log,
              (QStringList{QStringLiteral("WebBrowser1 http://x/tree"), QStringLiteral("WebBrowser2 about:blank"),
                           QStringLiteral("WebBrowser1 about:blank")}));
    EXPECT_EQ(a->LocationURL(), QStringLiteral("about:blank"));
}

} // namespace
