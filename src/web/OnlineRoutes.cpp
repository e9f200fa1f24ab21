/*
 * Each function maps one pane event, typed form value or window size to a plain value
 * (PaneActions, PageCommand, OnlineLayout, a message, a request body or an address). Each starts
 * from a default-constructed struct and changes it after a few string tests. Nothing here keeps
 * state or touches a pane; the caller applies what comes back. Navigation rules test addresses
 * against siteRoot plus fixed paths and against the marker substrings below, and the request
 * helpers append fixed paths to siteRoot and form-encode user text.
 */
#include "web/OnlineRoutes.h"

#include "platform/FormText.h"

namespace mipo::web {
namespace {

// The paths are appended to siteRoot; the marks are matched as substrings anywhere in an address.
const QString kTreePage = QStringLiteral("/zodirezo/mipotree.htm");
const QString kGamePage = QStringLiteral("/zodirezo/tree_cd.htm");
const QString kAfterLogout = QStringLiteral("/zodirezo/top/qorMMNew.htm");
const QString kLogoutMark = QStringLiteral("act=loginout");
const QString kUserMark = QStringLiteral("qorflagmmuser=zodirezo");
const QString kHandOffMark = QStringLiteral("qorflag2=zodirezo");

// Leading and trailing spaces (only spaces) removed.
QString trimSpaces(const QString& text)
{
    // Only U+0020 counts, so tabs and full-width spaces are kept; an all-space text meets begin ==
    // end and gives an empty result.
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

PaneActions treeNavigation(const QString& siteRoot, const QString& url)
{
    PaneActions a;
    // An exact match is required, so the tree page with a query or fragment appended goes to the
    // main pane too.
    if (url == siteRoot + kTreePage)
        return a;
    a.cancel = true;
    a.mainNavigations << url;
    a.showOnlinePage = true;
    return a;
}

PaneActions treeNewWindow(const std::optional<QString>& href)
{
    PaneActions a;
    if (!href)
        return a;
    // The href is lowered before both the test and the navigation, so the main pane receives it in
    // lower case; without the mark the window opens as usual and nothing is navigated.
    const QString u = href->toLower();
    if (u.contains(QLatin1String("zodirezo"))) {
        a.window = PaneActions::Window::Cancel;
        a.mainNavigations << u;
    }
    return a;
}

PaneActions mainNewWindow(const QString& siteRoot, const std::optional<QString>& href)
{
    PaneActions a;
    // With no href the new window is let into the pop-up pane instead of being refused.
    if (!href) {
        a.window = PaneActions::Window::IntoPopup;
        return a;
    }
    QString u = href->toLower();
    if (u.contains(QLatin1String("/zodirezo/flash/"))) {
        // section(-1) takes the text after the last '?', or the whole address when there is none;
        // for example ".../zodirezo/flash/x.swf?id=7" becomes siteRoot +
        // "/zodirezo/tree_cd.htm?id=7".
        const QString query = u.section(QLatin1Char('?'), -1);
        u = siteRoot + kGamePage + QLatin1Char('?') + query;
    } else if (u.contains(QLatin1String("/flash/"))) {
        // Only flash paths not already under /zodirezo/ reach this branch, and every occurrence is
        // rewritten.
        u.replace(QLatin1String("/flash/"), QLatin1String("/zodirezo/flash/"));
    }
    a.window = PaneActions::Window::Cancel;
    a.mainNavigations << u;
    return a;
}

PaneActions userNavigation(const QString& siteRoot, const QString& url)
{
    PaneActions a;
    // The two tests are independent: an address with both marks hides the pane and queues the
    // after-logout page first, then the unmarked address.
    if (url.contains(kLogoutMark)) {
        a.hideUserPane = true;
        a.mainNavigations << siteRoot + kAfterLogout;
    }
    if (url.contains(kUserMark)) {
        QString unmarked = url;
        // Only the "&"-prefixed form is removed; for example "a?x=1&qorflagmmuser=zodirezo"
        // becomes "a?x=1".
        unmarked.remove(QLatin1Char('&') + kUserMark);
        a.mainNavigations << unmarked;
        a.cancel = true;
    }
    return a;
}

PaneActions userNewWindow(const std::optional<QString>& href)
{
    PaneActions a;
    // Every outcome refuses the new window; with no href nothing is navigated and the pane is only
    // hidden.
    a.window = PaneActions::Window::Cancel;
    if (!href) {
        a.hideUserPane = true;
        return a;
    }
    const QString u = href->toLower();
    a.hideUserPane = u.contains(kLogoutMark);
    a.mainNavigations << u;
    a.refreshPopup = true;
    return a;
}

PageCommand readPageCommand(const QString& siteRoot, const QString& url)
{
    using Kind = PageCommand::Kind;
    PageCommand c;
    // Any page may script a pop-up; only the site's own pages command the window.
    if (!url.startsWith(siteRoot + QLatin1Char('/')))
        return c;
    // The tests run in this order and the first hit wins, so an address naming several command
    // pages gets the earliest kind.
    if (url.contains(QLatin1String("qorWindows.htm"))) {
        c.kind = Kind::Wide;
        c.cancel = true;
    } else if (url.contains(QLatin1String("qorFull.htm"))) {
        c.kind = Kind::Full;
        c.cancel = true;
    } else if (url.contains(QLatin1String("qorOld.htm"))) {
        c.kind = Kind::Normal;
        c.cancel = true;
    } else if (url.contains(QLatin1String("/user/mmfavadd.asp"))) {
        c.kind = Kind::Favourite;
    } else if (url.contains(QLatin1String("qorDownload.htm"))) {
        c.kind = Kind::Download;
        // The play address is the text between the first "?url=" and the next one, if any; without
        // "?url=" playUrl stays empty.
        const QStringList parts = url.split(QStringLiteral("?url="));
        if (parts.size() > 1)
            c.playUrl = parts[1];
    }
    return c;
}

OnlineLayout wideLayout(int windowWidth, int windowHeight)
{
    OnlineLayout l;
    l.sidePanels = false;
    // Fixed twip margins: a 12000 x 9000 window gives an 11820 x 8375 area at (70, 405), and the
    // main pane fills it.
    l.picCenter = {70, 405, windowWidth - 180, windowHeight - 625};
    l.mainWidth = l.picCenter.width;
    l.mainHeight = l.picCenter.height;
    return l;
}

OnlineLayout fullLayout(int screenWidth, int screenHeight)
{
    OnlineLayout l;
    l.sidePanels = false;
    l.fullScreen = true;
    // The area starts at (30, 15) and is 120 twips larger than the screen each way.
    l.picCenter = {30, 15, screenWidth + 120, screenHeight + 120};
    l.mainWidth = screenWidth + 120;
    l.mainHeight = screenHeight + 120;
    return l;
}

OnlineLayout normalLayout(int screenWidth, int screenHeight, int windowWidth, int windowHeight, int leftPanelWidth,
                          int topPanelHeight, bool flagSkin)
{
    OnlineLayout l;
    if (!flagSkin) {
        // The window is centred at its design size of 14415 x 9080, which then stands in for the
        // given window size in the sums below.
        l.window = TwipBox{(screenWidth - 14415) / 2, (screenHeight - 9080) / 2, 14415, 9080};
        windowWidth = l.window->width;
        windowHeight = l.window->height;
    }
    // For example, a 14415-wide window with a 2000-twip left panel gives an area at left 2110 and
    // 12245 wide; the main pane is then 50 twips wider and 20 taller than the area.
    l.picCenter = {leftPanelWidth + 110, topPanelHeight + 730, windowWidth - leftPanelWidth - 170,
                   windowHeight - topPanelHeight - 970};
    l.mainWidth = l.picCenter.width + 50;
    l.mainHeight = l.picCenter.height + 20;
    return l;
}

std::optional<QString> loginRefusal(const QString& username, const QString& password)
{
    const bool noName = trimSpaces(username).isEmpty();
    const bool noPassword = trimSpaces(password).isEmpty();
    // Both values blank give one combined message, not two.
    if (noName && noPassword)
        return QStringLiteral("用户名、密码都不能为空，请重新输入！");
    if (noName)
        return QStringLiteral("用户名不能为空，请重新输入！");
    if (noPassword)
        return QStringLiteral("密码不能为空，请重新输入！");
    return std::nullopt;
}

std::optional<QString> searchRefusal(const QString& keyword)
{
    if (trimSpaces(keyword).isEmpty())
        return QStringLiteral("请输入要搜索的关键词！");
    return std::nullopt;
}

QByteArray loginBody(const QString& username, const QString& password)
{
    using platform::AsciiPass;
    return "username=" + platform::FormEncode(username, AsciiPass::Unreserved)
        + "&password=" + platform::FormEncode(password, AsciiPass::Unreserved);
}

QByteArray loginHeaders()
{
    return "Content-Type: application/x-www-form-urlencoded\r\n";
}

QString loginAddress(const QString& siteRoot)
{
    return siteRoot + QStringLiteral("/user/mmuser.asp?act=login");
}

QString logoutAddress(const QString& siteRoot)
{
    return siteRoot + QStringLiteral("/user/mmuser.asp?") + kLogoutMark;
}

std::optional<QByteArray> handOffBody(const QString& url)
{
    // The marker may stand anywhere in the address, not only in its query.
    if (!url.contains(kHandOffMark))
        return std::nullopt;
    // The text between the first "?" and the next; no "?" posts nothing.
    const QStringList parts = url.split(QLatin1Char('?'));
    if (parts.size() < 2)
        return QByteArray();
    return platform::FormEncode(parts[1], platform::AsciiPass::All);
}

QString handOffAddress(const QString& siteRoot)
{
    return siteRoot + QStringLiteral("/user/mmuser.asp");
}

QString registrationAddress(const QString& siteRoot)
{
    return siteRoot + QStringLiteral("/user/mmreg.asp");
}

QString searchAddress(const QString& siteRoot, const QString& keyword)
{
    return siteRoot + QStringLiteral("/zodirezo/search.asp?skey=")
        + QString::fromLatin1(platform::FormEncode(keyword, platform::AsciiPass::Unreserved));
}

} // namespace mipo::web
