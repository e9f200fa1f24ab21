#include "support/RecordingWebPane.h"
#include "platform/media/WebEnginePane.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <gtest/gtest.h>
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
