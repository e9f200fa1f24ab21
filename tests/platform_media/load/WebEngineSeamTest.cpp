// The program does not link the web engine side: it loads the module
// (mipoview-webengine.so) through WebEngine. What the module does must then
// go through the program's own platform layer, as if it were linked in: a
// box it asks opens among the boxes the program installed, and its panes are
// WebPanes to the program. This program links only what the real one links.
#include "LoadedLibrary.h"
#include "platform/MessageBox.h"
#include "platform/media/WebEngine.h"
#include "platform/media/WebPane.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/SiteFixture.h"
#include "support/WaitUntil.h"

#include <QMetaObject>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using mipo::platform::DeferredWebPaneFactory;
using mipo::platform::MsgButtons;
using mipo::platform::MsgDefault;
using mipo::platform::MsgResult;
using mipo::platform::ScopedScriptedMessageBoxes;
using mipo::platform::WebPane;

// The engine's view inside a pane, known by its class name alone: this
// program does not link the engine.
QObject* engineView(const QObject* pane)
{
    for (QObject* child : pane->findChildren<QObject*>())
        for (const QMetaObject* m = child->metaObject(); m; m = m->superClass())
            if (qstrcmp(m->className(), "QWebEngineView") == 0)
                return child;
    return nullptr;
}

} // namespace

TEST(WebEngineSeam, TheModuleAsksThroughTheProgramsBoxesAndItsPanesAreTheProgramsWebPanes)
{
    ASSERT_FALSE(mipo::platform::WebEngine::isLoaded());
    SiteFixture site;
    ASSERT_TRUE(site.running());
    site.writeFile(QStringLiteral("/answer.htm"), "<!DOCTYPE html><html><body>answered</body></html>");
    ScopedScriptedMessageBoxes boxes;
    boxes->answer(MsgResult::No);

    QWidget window;
    window.resize(400, 300);
    window.show();
    DeferredWebPaneFactory panes;
    WebPane* pane = panes.create(QStringLiteral("WebBrowser2"), &window);
    pane->setGeometry(window.rect());
    pane->show();
    QStringList completed;
    QObject::connect(pane, &WebPane::NavigateComplete, [&](const QString& url, bool ok) {
        if (ok)
            completed << url;
    });
    const QString answer = site.url(QStringLiteral("/answer.htm"));
    pane->NavigatePost(answer, "a=1", "Content-Type: application/x-www-form-urlencoded\r\n");
    ASSERT_TRUE(waitUntil([&] { return completed.contains(answer); }, 60000)) << completed.join(u' ').toStdString();
    ASSERT_TRUE(libraryLoaded("mipoview-webengine.so")) << "the web engine side was not loaded from its module";
    ASSERT_EQ(site.requestCount("POST", answer), 1);

    // The engine's pane, made in the module, is of the program's class WebPane.
    EXPECT_EQ(pane->findChildren<WebPane*>().size(), 1);

    // Reloading the form's answer asks first: in this program's boxes, over its window.
    QObject* view = engineView(pane);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(view, "reload"));
    ASSERT_EQ(boxes->shown().size(), 1u) << "the module's box did not come to the program's boxes";
    const auto& box = boxes->shown().front();
    EXPECT_EQ(box.text.toStdString(), "这一页是网站对一次提交的回应。重新加载要把提交的内容再发给网站一次，确定要再发吗？");
    EXPECT_EQ(box.title, QStringLiteral("询问"));
    EXPECT_EQ(box.buttons, MsgButtons::YesNo);
    EXPECT_EQ(box.defaultButton, MsgDefault::Button2);
    EXPECT_EQ(box.window, &window);
}
