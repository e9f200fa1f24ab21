#pragma once

// What the online page's web panes do with the addresses their pages ask
// for: which navigations go ahead, where links and pop-ups open, the command
// pages of the site, and the login, registration and search requests. Pure
// decisions (addresses in, actions out); the online page carries them out.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace mipo::web {

// What one pane event asks of the online page.
struct PaneActions {
    enum class Window {
        Open,      // the new window opens as the platform opens it
        Cancel,    // no new window
        IntoPopup, // the new window opens inside the pop-up pane
    };

    bool cancel = false;          // the pane's own navigation stops
    QStringList mainNavigations;  // addresses for the main pane, in order
    bool showOnlinePage = false;  // the online page comes forward
    bool hideUserPane = false;    // the band's page is left: a logout, or a window with no link
    bool refreshPopup = false;    // the pop-up pane reloads
    Window window = Window::Open; // for new-window events only

    bool operator==(const PaneActions&) const = default;
};

// The game tree pane navigates: only the tree page itself stays there;
// anything else (a game link, "about:blank") goes to the main pane.
PaneActions treeNavigation(const QString& siteRoot, const QString& url);
// A page of the tree pane opens a window; href is the address of the focused
// link, nothing when the focused element has none.
PaneActions treeNewWindow(const std::optional<QString>& href);
// A page of the main pane opens a window: game links become the site's
// game page in the main pane, scripts' pop-ups go to the pop-up pane.
PaneActions mainNewWindow(const QString& siteRoot, const std::optional<QString>& href);
// The user pane navigates: a logout hides it, a marked link opens in the
// main pane.
PaneActions userNavigation(const QString& siteRoot, const QString& url);
// A page of the user pane opens a window: it opens in the main pane.
PaneActions userNewWindow(const std::optional<QString>& href);

// The site's command pages, read from what the pop-up pane is sent to.
struct PageCommand {
    enum class Kind {
        None,      // an ordinary page: it loads in the pop-up pane
        Wide,      // "qorWindows.htm"
        Full,      // "qorFull.htm"
        Normal,    // "qorOld.htm"
        Favourite, // "/user/mmfavadd.asp": loads like any page
        Download,  // "qorDownload.htm": hand an address to the download tools
    };
    Kind kind = Kind::None;
    bool cancel = false;            // the pop-up pane's navigation stops
    std::optional<QString> playUrl; // Download: the address after "?url="

    bool operator==(const PageCommand&) const = default;
};
// Only pages of the site itself (siteRoot followed by "/") give commands.
PageCommand readPageCommand(const QString& siteRoot, const QString& url);

// Placement in twips.
struct TwipBox {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipBox&) const = default;
};

// The online page's panels in one of the three layouts.
struct OnlineLayout {
    bool sidePanels = true; // picLeft and picTop shown
    TwipBox picCenter;
    int mainWidth = 0; // WebBrowser2, at (0, 0) in picCenter
    int mainHeight = 0;
    bool fullScreen = false;       // the window asks for the full-screen state
    std::optional<TwipBox> window; // where the window goes, when it moves

    bool operator==(const OnlineLayout&) const = default;
};

// The page area takes the whole window below the title band.
OnlineLayout wideLayout(int windowWidth, int windowHeight);
// The page area covers the screen.
OnlineLayout fullLayout(int screenWidth, int screenHeight);
// The design layout again; a window without a skin of its own is put back
// in the middle of the screen at its design size first.
OnlineLayout normalLayout(int screenWidth, int screenHeight, int windowWidth, int windowHeight, int leftPanelWidth,
                          int topPanelHeight, bool flagSkin);

// The login and search buttons' checks: the message to show, or nothing.
std::optional<QString> loginRefusal(const QString& username, const QString& password);
std::optional<QString> searchRefusal(const QString& keyword);

// The login form: each value form-encoded in code page 936, so that no "&"
// or "=" typed in it splits the form.
QByteArray loginBody(const QString& username, const QString& password);
// The header line of every login request.
QByteArray loginHeaders();
QString loginAddress(const QString& siteRoot);
// The site's logout, as its user page links to it.
QString logoutAddress(const QString& siteRoot);
// A page of the main pane hands a login over: the query of a marked address
// becomes the body of the user page's request (empty when it has no query).
// Nothing for an address without the marker.
std::optional<QByteArray> handOffBody(const QString& url);
QString handOffAddress(const QString& siteRoot);

QString registrationAddress(const QString& siteRoot);
// The site's search page for a keyword, form-encoded in code page 936.
QString searchAddress(const QString& siteRoot, const QString& keyword);

} // namespace mipo::web
