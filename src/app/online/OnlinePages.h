#pragma once

#include "web/UserBand.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace mipo::platform {
enum class MsgIcon;
class NamedText;
class WebPane;
class WebPaneFactory;
struct NewWindowRequest;
} // namespace mipo::platform

namespace mipo::web {
struct OnlineLayout;
struct PaneActions;
} // namespace mipo::web

namespace mipo::app {

class SkinButton;

// The online page ("在线小游戏"): the game tree on the left, the login and
// search band on top, the main pane in the centre, and the user and pop-up
// panes. Its left and centre panels are also where the other pages lie.
// The panes' events keep every link of the site inside the program's panes
// and carry out the site's command pages.
class OnlinePages : public QObject {
    Q_OBJECT
public:
    OnlinePages(platform::WebPaneFactory& panes, QWidget* window);

    // What the page needs of the window around it.
    struct Hooks {
        std::function<void()> showOnlinePage;  // switches to the online page
        std::function<bool()> onlinePageShown; // the online page is the current one
        // The connection poll runs, its first look after ms; and stops.
        std::function<void(int ms)> startPoll;
        std::function<void()> stopPoll;
        // A command page handed over an address (nothing: none after "?url=")
        // for the download tools page to fetch at once.
        std::function<void(const std::optional<QString>&)> download;
        std::function<void()> layoutChanged; // a command page laid the page out anew
    };
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    QWidget* leftPanel() const { return picLeft; }
    QWidget* centerPanel() const { return picCenter; }

    // Connected at start-up: the game tree (unless a start file was given)
    // and the logout page; the search, login and registration buttons work.
    void onlineSetUp(bool startFileGiven);
    // Offline: every pane blank, the buttons disabled.
    void offlineSetUp();
    // The connection came back: the game tree loads again. The main and user
    // panes keep what they show (a page that could not be reached comes back
    // by itself); the logout page goes to an empty main pane while nobody
    // is logged in.
    void connectionBack();
    // The user pane is shown: the site's answer to a login, or a login on
    // its way or left unanswered, which the site may have had.
    bool loggedIn() const;
    // Unload: wherever the site may hold a login of ours (the user pane
    // shows its answer to one, or one it may have had; a logout it has not
    // had, or answered with an error or with no page), the main pane goes
    // to the site's logout page, the close waiting for it at most
    // kLogoutWaitMs.
    static constexpr int kLogoutWaitMs = 300;
    void logOut();

    // What the user band carries to the site and what the site may hold
    // of it.
    const web::UserBand& userBand() const { return band_; }

    // The page is shown; a start file kept the game tree from loading, so it loads now.
    void showPage(bool loadTreeNow);
    // Another page is shown: the main pane goes.
    void hideMainPane();
    // Escape: the site's full screen gives way to the layout from before it
    // (normal or wide) in the window as it was; false outside it.
    bool leaveFullScreen();
    void focusSearchBox();

    // The band's buttons.
    void cmdReg_Click();
    void cmdSearch_Click();
    void cmdLogin_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableButtons(bool enabled);
    // The strip that says a login is on its way, with the band's way back.
    void makeLoginWait();
    // The band's way back, from the strip or its menu.
    void bandWayBack();
    // The band has gone from under the pointer: the second press of a
    // double click begun on it does not reach the login row.
    void guardRow();
    // The part of the window the user band covers where it shows.
    QRect bandArea() const;
    QString siteUrl(const QString& path) const;
    void connectPanes();
    void apply(const web::PaneActions& actions, bool& cancel);
    void answerWindow(const web::PaneActions& actions, platform::NewWindowRequest& request);
    void mainNavigateComplete(const QString& url);
    void popupNavigates(const QString& url, bool& cancel);
    void applyLayout(const web::OnlineLayout& layout);
    // The window out of full screen, its size limits and place back.
    void restoreWindow();
    void showUserPane(bool shown);
    void userNavigates(const QString& url, bool& cancel);
    void userNavigateComplete(const QString& url, bool ok);
    void userNavigateError(int status);
    // A navigation of the user pane ended without a page to show.
    void userNavigateEnded();
    // Carries out what the band's state asks after an event of the band:
    // the band or the login row, the password box, the logged-out page, a
    // box (status: the site's error status it names), and a logout the band
    // sends before the row is shown.
    void follow(const web::UserBand::Steps& steps, int status = 0);
    // The site has had the logout the user pane carried: the main pane says so.
    void showLoggedOut();
    // The site sent a file for a link of a pane: it is not opened.
    void fileNotShown(const QString& url);
    // Says so in a box, once the pane's signal has returned.
    void tell(const platform::NamedText& message, platform::MsgIcon icon);
    // A login goes to the user pane: a logout still on its way gives way
    // to it, and so does the logout page the main pane is still asking for.
    void sendLogin(const QString& url, const QByteArray& body);
    // A failed game tree: the connection poll asks for it again after the
    // panes' waits, growing with each failure told since it last arrived.
    void treeFailed();
    void treeArrived(const QString& url);

    Hooks hooks_;
    QWidget* window_ = nullptr;
    // The window has no skin of its own: the normal layout puts it back in
    // the middle of the screen.
    bool flagSkin = false;
    // The window's own size limits while full screen lifts them.
    std::optional<std::pair<QSize, QSize>> sizeLimits_;
    // The site's layout, and the one its full screen came from.
    enum class Layout { Normal, Wide, Full };
    Layout layout_ = Layout::Normal;
    Layout beforeFullScreen_ = Layout::Normal;
    // What the user band carries to the site and what the site may hold
    // of it: when the login row may show, and what goes first.
    web::UserBand band_;
    // The user pane's navigation starting is the login sendLogin sends.
    bool loginGoes_ = false;
    // Where the main pane goes once the site has had the logout the user
    // pane is carrying.
    QStringList afterLogout_;
    // The game tree's failures told since it last arrived, and whether the
    // connection poll waits to ask for it again.
    int treeFailures_ = 0;
    bool pollForTree_ = false;
    // Over the user pane while a login is on its way and the pane has
    // nothing of the site's to show.
    QLabel* loginWait = nullptr;
    QPushButton* loginWaitBack = nullptr;
    // The band went from under the pointer since the last press; and a
    // double click's second press was kept from the row, its release still
    // to come.
    bool rowGuarded_ = false;
    bool swallowRelease_ = false;

    QWidget* picLeft = nullptr;
    QWidget* picTop = nullptr;
    QWidget* picCenter = nullptr;
    QWidget* Picture1 = nullptr;
    platform::WebPane* WebBrowser1 = nullptr; // game tree
    platform::WebPane* WebBrowser2 = nullptr; // main pane
    platform::WebPane* WebBrowser3 = nullptr; // user pane
    platform::WebPane* WebBrowser4 = nullptr; // pop-up pane
    QLineEdit* username = nullptr;
    QLineEdit* password = nullptr;
    QLabel* lblSearch = nullptr;
    QLineEdit* skey = nullptr;
    SkinButton* cmdSearch = nullptr;
    SkinButton* cmdLogin = nullptr;
    SkinButton* cmdReg = nullptr;
};

} // namespace mipo::app
