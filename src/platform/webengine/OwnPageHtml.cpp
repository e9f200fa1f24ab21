#include "platform/webengine/OwnPageHtml.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <array>

static void initSitePageResources()
{
    Q_INIT_RESOURCE(sitepage);
}

namespace mipo::platform {

namespace {

// What each own page says and offers.
struct OwnPageText {
    OwnPage page;
    const char* name;
    const char* title;
    const char* why;    // shown where there is room for it
    const char* what;   // what happens now, shown in every size
    const char* button; // nothing: the page offers nothing to press
    bool back;          // the button goes back, so it shows only where there is a way back
    // What happens now in a pane that is not browsed, where that differs:
    // the user band has no reload, only its way back.
    const char* whatUnbrowsed = nullptr;
};
constexpr std::array<OwnPageText, kOwnPageKinds> kTexts{{
    {OwnPage::ComesBack, "comes-back", "网站暂时无法访问", "现在连接不上在线游戏网站。", "网站恢复后，这里会自动重新打开。",
     nullptr, false},
    {OwnPage::Resending, "resending", "网站暂时无法访问", "现在连接不上在线游戏网站。",
     "内容还没有送到网站，网站恢复后会自动提交。", "重新提交", false},
    {OwnPage::SendAgain, "send-again", "提交没有得到回应", "网站没有回应刚才提交的内容（登录、注册或搜索）。",
     "网站可能已经收到，程序不会自己再提交。", "重新提交", false},
    {OwnPage::GoBack, "go-back", "提交没有得到回应", "网站没有回应刚才提交的内容（登录、注册或搜索）。",
     "网站可能已经收到。要再提交，请回到填写的那一页。", "返回上一页", true},
    {OwnPage::NotSent, "not-sent", "网站暂时无法访问", "刚才提交的内容没有送到网站。", "网站恢复后，请回到填写的那一页再提交。",
     "返回上一页", true},
    {OwnPage::FormResult, "form-result", "这一页来自一次提交", "这一页是网站对一次提交的回应，程序没有留下它。",
     "再显示它要再提交一次，请回到填写的那一页。", "返回上一页", true},
    {OwnPage::SiteError, "site-error", "网站出错了", "网站没能给出这一页（错误 %1）。", "可以稍后重新加载这一页。", nullptr,
     false, "可以返回上一页，稍后再试。"},
}};

// Every kind has its row, in the order of the kinds.
constexpr bool everyKindHasItsRow()
{
    for (int i = 0; i < kOwnPageKinds; ++i) {
        if (int(kTexts[size_t(i)].page) != i)
            return false;
    }
    return true;
}
static_assert(everyKindHasItsRow(), "each own page needs its row of texts, in the order of OwnPage");

const OwnPageText& textOf(OwnPage page)
{
    return kTexts[size_t(page)];
}

} // namespace

QString ownPageHtml(OwnPage page, bool canGoBack, bool browsed, int status)
{
    static const QString html = [] {
        initSitePageResources();
        QFile file(QStringLiteral(":/sitepage/unreachable.html"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    const OwnPageText& text = textOf(page);
    QString buttons;
    if (text.button) {
        buttons = QStringLiteral("<button type=\"button\" class=\"again%1\">%2</button>")
                      .arg(text.back ? QStringLiteral(" back") : QString(), QString::fromUtf8(text.button));
    }
    // A form the pane sends itself is sent from its own page; where the
    // pane has a way back (the login row, before the user band's first
    // page), that way is offered beside it. A pane that is not browsed
    // offers it wherever its page offers no way back of its own: the user
    // is never left with a page of the band.
    if (!text.back && canGoBack && (PaneFailures::offersForm(page) || !browsed)) {
        if (!buttons.isEmpty())
            buttons += QLatin1Char(' ');
        buttons += QStringLiteral("<button type=\"button\" class=\"again back beside\">返回上一页</button>");
    }
    if (!buttons.isEmpty())
        buttons = QStringLiteral("<p class=\"offers\">%1</p>").arg(buttons);
    QString why = QString::fromUtf8(text.why);
    // The site's error status; or the site answered with nothing to show:
    // no page at all at the address (a file, no content), or an answer the
    // engine cannot show (a page that sends the browser to itself).
    if (page == OwnPage::SiteError && status == 0)
        why = QStringLiteral("这个地址没有可以显示的网页。");
    else if (page == OwnPage::SiteError && status < 0)
        why = QStringLiteral("网站的回应无法显示（比如网址不停地跳转）。");
    else if (why.contains(QLatin1String("%1")))
        why = why.arg(status);
    QStringList classes;
    if (!canGoBack)
        classes << QStringLiteral("no-back");
    if (!browsed)
        classes << QStringLiteral("band");
    return QString(html)
        .replace(QLatin1String("{{offer}}"), QLatin1String(text.name))
        .replace(QLatin1String("{{classes}}"), classes.join(QLatin1Char(' ')))
        .replace(QLatin1String("{{title}}"), QString::fromUtf8(text.title))
        .replace(QLatin1String("{{why}}"), why)
        .replace(QLatin1String("{{what}}"), QString::fromUtf8(!browsed && text.whatUnbrowsed ? text.whatUnbrowsed : text.what))
        .replace(QLatin1String("{{button}}"), buttons);
}

QWebEngineScript hideEnginePages()
{
    // There its backdrop is the own page's, so that a try of the pane's own
    // that fails again does not flash.
    QWebEngineScript script;
    script.setName(QStringLiteral("mipoview-hide-engine-pages"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(
        QStringLiteral("if (location.protocol === 'chrome-error:') {"
                       "  var sheet = new CSSStyleSheet();"
                       "  sheet.replaceSync((window.top === window ? 'html { background: #ecf6ec !important; } ' : '')"
                       "                    + 'body { visibility: hidden !important; }');"
                       "  document.adoptedStyleSheets = [sheet];"
                       "}"));
    return script;
}

QString writeOverEnginePage(const QString& html, const PaneSays& says, int write)
{
    // Over an own page written before (the page of an earlier failure, on
    // the engine's page before this failure's replaced it) as over the
    // engine's own, but not twice the same write.
    // A button presses itself on Enter and Space: its click is all there is
    // to hear. A disabled button hears no click, so a press is heard once;
    // a press greys out the page's other buttons too, as what they ask for
    // waits for the first, but for the user band's way back, which leads
    // out of whatever is on its way.
    const QByteArray texts =
        QJsonDocument(QJsonArray{html, says.offer, says.back, QString::number(write)}).toJson(QJsonDocument::Compact);
    return QStringLiteral("(function(h, offer, back, write) {"
                          "  if (location.protocol !== 'chrome-error:') return false;"
                          "  if (document.documentElement && document.documentElement.dataset.write === write) return false;"
                          "  document.open(); document.write(h); document.close();"
                          "  document.documentElement.dataset.write = write;"
                          "  document.adoptedStyleSheets = [];"
                          "  document.addEventListener('click', function(e) {"
                          "    var b = e.target.closest && e.target.closest('.again');"
                          "    if (!b || b.disabled) return;"
                          "    var band = document.documentElement.classList.contains('band');"
                          "    [].forEach.call(document.querySelectorAll('.again'), function(o) {"
                          "      if (o === b || !band || !o.classList.contains('back')) o.disabled = true;"
                          "    });"
                          "    b.classList.add('pressed');"
                          "    var what = document.querySelector('.what');"
                          "    if (what) what.textContent = b.classList.contains('back') ? '正在返回……' : '正在提交……';"
                          "    console.log(b.classList.contains('beside') ? back : offer);"
                          "  });"
                          "  return true;"
                          "})(%1[0], %1[1], %1[2], %1[3])")
        .arg(QString::fromUtf8(texts));
}

QString screenCheckScript()
{
    return QStringLiteral("(function(){if (location.protocol !== 'chrome-error:') return 'page';"
                          "var e = document.documentElement; return 'failure:' + ((e && e.dataset.write) || '0');})()");
}

namespace {

// A script of the pane's own, saying `says` (as its first argument,
// quoted) where the source has it.
QWebEngineScript paneScript(const char* name, QWebEngineScript::InjectionPoint point, quint32 world, bool subFrames,
                            const QString& source, const QString& says)
{
    QWebEngineScript script;
    script.setName(QLatin1String(name));
    script.setInjectionPoint(point);
    script.setWorldId(world);
    script.setRunsOnSubFrames(subFrames);
    const QByteArray text = QJsonDocument(QJsonArray{says}).toJson(QJsonDocument::Compact);
    script.setSourceCode(QStringLiteral("(function(says) {%1})(%2[0]);").arg(source, QString::fromUtf8(text)));
    return script;
}

} // namespace

QList<QWebEngineScript> mainFramePages(const PaneSays& says)
{
    // The engine tells of a failure before or after its page is there; the
    // page itself says when it is, however long the engine takes. Any
    // other page of the main frame says it is there as it is made, so that
    // the pane hears its own page's buttons only while its page is there.
    return {paneScript("mipoview-error-page-ready", QWebEngineScript::DocumentReady, kPaneWorld, false,
                       QStringLiteral("if (location.protocol === 'chrome-error:') console.log(says);"), says.errorPage),
            paneScript("mipoview-other-page", QWebEngineScript::DocumentCreation, kPaneWorld, false,
                       QStringLiteral("if (location.protocol !== 'chrome-error:') console.log(says);"), says.otherPage)};
}

QWebEngineScript pageBackToPane(const QString& says)
{
    // A page's way back (history.back(), history.go(-n), a link to either)
    // is the pane's to carry out in a pane that is not browsed; its forward
    // goes nowhere. In every frame, as each has its own history object, in
    // the page's own world, where its script calls them; the console's
    // log is taken before any script of the page could replace it.
    return paneScript("mipoview-page-back", QWebEngineScript::DocumentCreation, QWebEngineScript::MainWorld, true,
                      QStringLiteral("var p = History.prototype, go = p.go, log = console.log.bind(console);"
                                     "p.back = function() { log(says); };"
                                     "p.forward = function() {};"
                                     "p.go = function(n) {"
                                     "  n = Number(n) || 0;"
                                     "  if (n < 0) log(says); else if (n === 0) go.call(this, 0);"
                                     "};"),
                      says);
}

} // namespace mipo::platform
