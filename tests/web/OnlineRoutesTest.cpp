/*
 * Checks the pure decisions of the online site panes: what each pane does with a navigation or a
 * new-window request (cancel, addresses for the main pane, window handling, pop-up reload, hiding
 * the user pane), which site pages act as commands, window layouts in twips, login and search
 * input checks, and code-page form bodies. Every test but the last passes the root kRoot in
 * directly. The last one sets MIPO_SITE_ROOT, reads the root through SiteRoot and restores the
 * variable afterwards. Results are compared whole with EXPECT_EQ, so every field left unset must
 * also equal its default.
 */
#include "web/OnlineRoutes.h"

#include "platform/SiteRoot.h"

#include <gtest/gtest.h>

using namespace mipo::web;
using Window = PaneActions::Window;
using Kind = PageCommand::Kind;

namespace {

// A root without a trailing slash, so site() joins it to paths that begin with '/'.
const QString kRoot = QStringLiteral("http://site.test");

QString site(const char* path)
{
    return kRoot + QLatin1String(path);
}

// Fills only cancel, the main-pane addresses and the window choice; every other flag stays at its
// default, and tests that expect more set those flags on the result.
PaneActions actions(bool cancel, QStringList main, Window window = Window::Open)
{
    PaneActions a;
    a.cancel = cancel;
    a.mainNavigations = std::move(main);
    a.window = window;
    return a;
}

// Only the exact lower-case tree page gives empty actions. A change of letter case, a query,
// another page or about:blank is cancelled, sent unchanged to the main pane, and shows the online
// page.
TEST(OnlineRoutes, TheTreePaneKeepsOnlyTheExactTreePage)
{
    EXPECT_EQ(treeNavigation(kRoot, site("/zodirezo/mipotree.htm")), PaneActions{});
    for (const QString& url : {QStringLiteral("about:blank"), site("/ZodiRezo/mipotree.htm"), site("/zodirezo/mipotree.htm?a=1"),
                               site("/zodirezo/flash/x.htm")}) {
        PaneActions expected = actions(true, {url});
        expected.showOnlinePage = true;
        EXPECT_EQ(treeNavigation(kRoot, url), expected) << url.toStdString();
    }
}

TEST(OnlineRoutes, NewWindowsOfTheTreeAndUserPanes)
{
    // Tree pane: site links open lower-cased in the main pane; other links and no link open a window.
    EXPECT_EQ(treeNewWindow(site("/ZodiRezo/Flash/A.htm")), actions(false, {site("/zodirezo/flash/a.htm")}, Window::Cancel));
    EXPECT_EQ(treeNewWindow(QStringLiteral("http://other.test/page.htm")), PaneActions{});
    EXPECT_EQ(treeNewWindow(std::nullopt), PaneActions{});

    // User pane: every link opens lower-cased in the main pane and the pop-up
    // pane reloads; a logout link hides the pane; no link hides it too.
    PaneActions link = actions(false, {site("/user/mmfav.asp")}, Window::Cancel);
    link.refreshPopup = true;
    // The link is lower-cased before it is passed on, so MMFav.asp arrives as mmfav.asp.
    EXPECT_EQ(userNewWindow(site("/user/MMFav.asp")), link);
    PaneActions logout = actions(false, {site("/user/mmuser.asp?act=loginout")}, Window::Cancel);
    logout.refreshPopup = true;
    logout.hideUserPane = true;
    // The logout link is recognised after lower-casing, so LoginOut counts here, unlike in
    // userNavigation below.
    EXPECT_EQ(userNewWindow(site("/user/mmuser.asp?act=LoginOut")), logout);
    PaneActions none = actions(false, {}, Window::Cancel);
    none.hideUserPane = true;
    EXPECT_EQ(userNewWindow(std::nullopt), none);
}

// mainNewWindow lower-cases the link, then sends a /zodirezo/flash/ page to tree_cd.htm with the
// link's query. It puts /zodirezo before every /flash/ segment of another link that has one,
// passes other links through lower-cased, and sends a request with no link into the pop-up pane.
TEST(OnlineRoutes, MainPaneWindowsBecomeTheGamePageOrGoToThePopupPane)
{
    const struct {
        std::optional<QString> href;
        PaneActions expected;
    } cases[] = {
        {site("/ZodiRezo/Flash/x.htm?id=5"), actions(false, {site("/zodirezo/tree_cd.htm?id=5")}, Window::Cancel)},
        // Without "?" the whole lower-cased link becomes the query.
        {site("/zodirezo/flash/X.htm"),
         actions(false, {site("/zodirezo/tree_cd.htm?") + site("/zodirezo/flash/x.htm")}, Window::Cancel)},
        // The last part after "?" is the query.
        {site("/zodirezo/flash/x.htm?a=1?id=7"), actions(false, {site("/zodirezo/tree_cd.htm?id=7")}, Window::Cancel)},
        {QStringLiteral("http://cdn.test/flash/a/flash/b.swf"),
         actions(false, {QStringLiteral("http://cdn.test/zodirezo/flash/a/zodirezo/flash/b.swf")}, Window::Cancel)},
        {QStringLiteral("http://Other.test/News.htm"),
         actions(false, {QStringLiteral("http://other.test/news.htm")}, Window::Cancel)},
        {std::nullopt, actions(false, {}, Window::IntoPopup)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mainNewWindow(kRoot, c.href), c.expected) << c.href.value_or(QStringLiteral("(none)")).toStdString();
}

// In userNavigation, a logout address in exact lower case hides the user pane and opens the page
// after logout. Each '&qorflagmmuser=zodirezo' marker is cut out, and the remaining address goes
// to the main pane with the navigation cancelled. A logout that carries a marker does both, with
// the page after logout first.
TEST(OnlineRoutes, UserPaneLogoutAndMarkedLinks)
{
    // Expected in its mixed case as given, not lower-cased like the links in the new-window tests.
    const QString afterLogout = site("/zodirezo/top/qorMMNew.htm");
    const struct {
        QString url;
        bool hide;
        QStringList main;
        bool cancel;
    } cases[] = {
        {site("/user/mmuser.asp?act=loginout"), true, {afterLogout}, false},
        {site("/user/mmuser.asp?act=loginout&qorflagmmuser=zodirezo"),
         true,
         {afterLogout, site("/user/mmuser.asp?act=loginout")},
         true},
        {site("/zodirezo/a.htm?x=1&qorflagmmuser=zodirezo&y=2&qorflagmmuser=zodirezo"),
         false,
         {site("/zodirezo/a.htm?x=1&y=2")},
         true},
        // After "?" the marker has no "&" before it: it stays in the address.
        {site("/zodirezo/a.htm?qorflagmmuser=zodirezo"), false, {site("/zodirezo/a.htm?qorflagmmuser=zodirezo")}, true},
        // Markers are case-sensitive.
        {site("/user/mmuser.asp?act=LOGINOUT&QorFlagMMUser=zodirezo"), false, {}, false},
    };
    // The window choice stays Window::Open in every case.
    for (const auto& c : cases) {
        PaneActions expected = actions(c.cancel, c.main);
        expected.hideUserPane = c.hide;
        EXPECT_EQ(userNavigation(kRoot, c.url), expected) << c.url.toStdString();
    }
}

// Only addresses under the root in its exact spelling count, and page names must match letter for
// letter. The three view pages cancel the navigation; the favourite and download pages do not. An
// address that names both qorFull.htm and qorWindows.htm reads as Wide.
TEST(OnlineRoutes, PageCommandsComeOnlyFromTheSiteInTheirOwnLetterCase)
{
    const struct {
        QString url;
        Kind kind;
        bool cancel;
        std::optional<QString> playUrl;
    } cases[] = {
        {site("/zodirezo/qorWindows.htm"), Kind::Wide, true, {}},
        {site("/zodirezo/qorFull.htm"), Kind::Full, true, {}},
        {site("/zodirezo/qorOld.htm"), Kind::Normal, true, {}},
        {site("/zodirezo/qorFull.htm?qorWindows.htm"), Kind::Wide, true, {}},
        {site("/user/mmfavadd.asp?id=3"), Kind::Favourite, false, {}},
        {site("/zodirezo/qorDownload.htm?url=http://v.test/p?id=1"), Kind::Download, false,
         QStringLiteral("http://v.test/p?id=1")},
        {site("/zodirezo/qorDownload.htm?url=a?url=b"), Kind::Download, false, QStringLiteral("a")},
        {site("/zodirezo/qorDownload.htm?url="), Kind::Download, false, QString()},
        {site("/zodirezo/qorDownload.htm"), Kind::Download, false, std::nullopt},
        {site("/zodirezo/qorfull.htm"), Kind::None, false, {}},
        {site("/zodirezo/QORWINDOWS.HTM"), Kind::None, false, {}},
        // Pages of any other host, or of a host that only begins like the site's.
        {QStringLiteral("http://evil.test/qorDownload.htm?url=http://v.test/p"), Kind::None, false, {}},
        {QStringLiteral("http://evil.test/?") + site("/zodirezo/qorFull.htm"), Kind::None, false, {}},
        {kRoot + QStringLiteral(".evil.test/zodirezo/qorFull.htm"), Kind::None, false, {}},
        {QStringLiteral("HTTP://SITE.TEST/zodirezo/qorFull.htm"), Kind::None, false, {}},
        {QStringLiteral("about:blank"), Kind::None, false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readPageCommand(kRoot, c.url), (PageCommand{c.kind, c.cancel, c.playUrl})) << c.url.toStdString();
}

TEST(OnlineRoutes, LayoutsInTwips)
{
    // Normal, without a skin: the window goes back to the middle of the screen at its design size.
    OnlineLayout normal = normalLayout(19200, 14400, 9000, 6000, 2640, 660, false);
    // The window is centred at the design size 14415 by 9080: (19200 − 14415) / 2 = 2392.5,
    // truncated to 2392, and (14400 − 9080) / 2 = 2660. With a 14400 screen, (14400 − 14415) / 2 =
    // −7.5 gives −7.
    EXPECT_EQ(normal.window, (TwipBox{2392, 2660, 14415, 9080}));
    EXPECT_EQ(normal.picCenter, (TwipBox{2750, 1390, 11605, 7450}));
    EXPECT_EQ(std::pair(normal.mainWidth, normal.mainHeight), std::pair(11655, 7470));
    EXPECT_TRUE(normal.sidePanels);
    EXPECT_FALSE(normal.fullScreen);
    // Halves of odd and negative differences are truncated toward zero.
    EXPECT_EQ(normalLayout(14400, 9000, 0, 0, 2640, 660, false).window, (TwipBox{-7, -40, 14415, 9080}));
    // With a skin the window stays where it is and the panels fit it.
    OnlineLayout skinned = normalLayout(19200, 14400, 16000, 10000, 2640, 660, true);
    EXPECT_EQ(skinned.window, std::nullopt);
    // The panels grow by the window's excess over the design size: 16000 − 14415 = 1585 = 13190 −
    // 11605, and 10000 − 9080 = 920 = 8370 − 7450.
    EXPECT_EQ(skinned.picCenter, (TwipBox{2750, 1390, 13190, 8370}));

    // Given the window's current size, here the design size, it leaves the window where it is with
    // no side panels; the main size equals the picture box's last two values.
    OnlineLayout wide = wideLayout(14415, 9080);
    EXPECT_EQ(wide.picCenter, (TwipBox{70, 405, 14235, 8455}));
    EXPECT_EQ(std::pair(wide.mainWidth, wide.mainHeight), std::pair(14235, 8455));
    EXPECT_FALSE(wide.sidePanels);
    EXPECT_EQ(wide.window, std::nullopt);
    EXPECT_FALSE(wide.fullScreen);

    OnlineLayout full = fullLayout(19200, 14400);
    EXPECT_TRUE(full.fullScreen);
    EXPECT_FALSE(full.sidePanels);
    // Each of the picture box's last two values is the screen's plus 120: 19200 + 120 = 19320 and
    // 14400 + 120 = 14520.
    EXPECT_EQ(full.picCenter, (TwipBox{30, 15, 19320, 14520}));
    EXPECT_EQ(std::pair(full.mainWidth, full.mainHeight), std::pair(19320, 14520));
}

// loginRefusal treats a value made only of spaces as blank, but a lone tab is accepted, and values
// are passed as typed. With both blank it gives the combined message; otherwise a missing user
// name is reported before a missing password. nullopt means the input may be sent.
TEST(OnlineRoutes, LoginAndSearchChecks)
{
    const QString both = QStringLiteral("用户名、密码都不能为空，请重新输入！");
    const QString name = QStringLiteral("用户名不能为空，请重新输入！");
    const QString pass = QStringLiteral("密码不能为空，请重新输入！");
    const struct {
        const char* user;
        const char* password;
        std::optional<QString> message;
    } cases[] = {
        {"", "", both},      {"   ", "  ", both}, {"   ", "pw", name}, {"", "pw", name},
        {"me", "   ", pass}, {"me", "", pass},    {" me ", " p ", {}}, {"\tme", "\t", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loginRefusal(QString::fromUtf8(c.user), QString::fromUtf8(c.password)), c.message)
            << c.user << "|" << c.password;

    const QString keyword = QStringLiteral("请输入要搜索的关键词！");
    // searchRefusal applies the same spaces-only blank rule to the keyword, and a null string also
    // counts as blank.
    EXPECT_EQ(searchRefusal(QStringLiteral("   ")), keyword);
    EXPECT_EQ(searchRefusal(QString()), keyword);
    EXPECT_EQ(searchRefusal(QStringLiteral(" a ")), std::nullopt);
}

TEST(OnlineRoutes, FormValuesAreEncodedInCodePage936)
{
    // Spaces kept as "+", "&", "=", "+" and "%" escaped so no field splits, Chinese as its two bytes.
    EXPECT_EQ(loginBody(QStringLiteral(" 小明 "), QStringLiteral("a&b=c+d%e f")),
              QByteArray("username=+%D0%A1%C3%F7+&password=a%26b%3Dc%2Bd%25e+f"));
    // The characters '-', '_', '.' and '*' stay unescaped.
    EXPECT_EQ(loginBody(QStringLiteral("a-b_c.d*"), QStringLiteral("x")), QByteArray("username=a-b_c.d*&password=x"));
    EXPECT_EQ(loginHeaders(), QByteArray("Content-Type: application/x-www-form-urlencoded\r\n"));
    // searchAddress encodes the keyword like the form bodies: a leading space becomes '+', and '&'
    // is escaped.
    EXPECT_EQ(searchAddress(kRoot, QStringLiteral(" 小 游戏&x")), site("/zodirezo/search.asp?skey=+%D0%A1+%D3%CE%CF%B7%26x"));
}

// handOffBody posts the text between the first '?' and the next one, encoded like the form bodies,
// but only when 'qorflag2=zodirezo' appears in exact case; otherwise it gives nullopt.
TEST(OnlineRoutes, LoginHandOffPostsTheQueryOfAMarkedAddress)
{
    EXPECT_EQ(handOffBody(site("/user/go.asp?username=a&qorflag2=zodirezo?rest")), QByteArray("username=a&qorflag2=zodirezo"));
    EXPECT_EQ(handOffBody(kRoot + QStringLiteral("/user/go.asp?name=小 明&qorflag2=zodirezo")),
              QByteArray("name=%D0%A1+%C3%F7&qorflag2=zodirezo"));
    // No "?": an empty body, not a stray zero byte.
    EXPECT_EQ(handOffBody(site("/user/qorflag2=zodirezo")), QByteArray());
    // ZodiRezo differs in letter case, so the address is not a hand-off.
    EXPECT_EQ(handOffBody(site("/user/go.asp?a=1&qorflag2=ZodiRezo")), std::nullopt);
    EXPECT_EQ(handOffAddress(kRoot), site("/user/mmuser.asp"));
}

// MIPO_SITE_ROOT may spell the site otherwise than the web engine writes its
// addresses (capitals, a default port, a "/" at the end). The root is read
// in the engine's spelling: the site's pages it reports are the site's, and
// the addresses built on the root are the ones it will report.
TEST(OnlineRoutes, ARootSpelledOtherwiseKnowsTheAddressesTheEngineReports)
{
    const struct {
        const char* set; // nullptr: not set
        const char* root;
        const char* shown; // in the title
    } cases[] = {
        {nullptr, "http://www.zeviz.example", "www.zeviz.example"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080", "127.0.0.1:8080"},
        {"HTTP://127.0.0.1:8080", "http://127.0.0.1:8080", "127.0.0.1:8080"},
        {"http://LOCALHOST:8080/", "http://localhost:8080", "localhost:8080"},
        {"Http://Site.Test:80", "http://site.test", "site.test"},
        {"HTTPS://SITE.TEST:443//", "https://site.test", "site.test"},
        {"https://site.test:8443/Mirror/", "https://site.test:8443/Mirror", "site.test:8443/Mirror"},
    };
    // Both whether the variable was set and its value are saved, so the restore below can tell
    // unset from set-to-empty.
    const bool wasSet = qEnvironmentVariableIsSet("MIPO_SITE_ROOT");
    const QByteArray was = qgetenv("MIPO_SITE_ROOT");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set ? c.set : "not set");
        if (c.set)
            qputenv("MIPO_SITE_ROOT", c.set);
        else
            qunsetenv("MIPO_SITE_ROOT");
        // SiteRoot lower-cases the scheme and host and drops the default port for the scheme (80
        // for http, 443 for https) and any trailing slashes. It keeps the path's letter case, as
        // in /Mirror. When the variable is unset it gives the built-in root.
        const QString root = mipo::platform::SiteRoot();
        EXPECT_EQ(root.toStdString(), c.root);
        // SiteAddress is the root without its scheme.
        EXPECT_EQ(mipo::platform::SiteAddress().toStdString(), c.shown);
        // As the engine reports them.
        const QString engine = QString::fromLatin1(c.root);
        // The engine's spelling is the expected root itself, so the page commands, tree page and
        // login address must all be recognised when built on it.
        EXPECT_EQ(readPageCommand(root, engine + QStringLiteral("/zodirezo/qorFull.htm")).kind, Kind::Full);
        EXPECT_EQ(readPageCommand(root, engine + QStringLiteral("/user/mmfavadd.asp?id=3")).kind, Kind::Favourite);
        EXPECT_EQ(treeNavigation(root, engine + QStringLiteral("/zodirezo/mipotree.htm")), PaneActions{});
        EXPECT_EQ(loginAddress(root).toStdString(), (engine + QStringLiteral("/user/mmuser.asp?act=login")).toStdString());
    }
    // Reached even when an expectation above fails, because EXPECT_* does not leave the test, so
    // later tests see the variable as it was.
    if (wasSet)
        qputenv("MIPO_SITE_ROOT", was);
    else
        qunsetenv("MIPO_SITE_ROOT");
}

} // namespace
