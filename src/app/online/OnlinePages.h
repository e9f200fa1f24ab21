#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace mipo::platform {
class WebPane;
class WebPaneFactory;
} // namespace mipo::platform

namespace mipo::app {

class SkinButton;

// The online page ("在线小游戏"): the game tree on the left, the login and
// search band on top, the main pane in the centre, and the user and pop-up
// panes. Its left and centre panels are also where the other pages lie.
class OnlinePages : public QObject {
    Q_OBJECT
public:
    OnlinePages(platform::WebPaneFactory& panes, QWidget* window);

    QWidget* leftPanel() const { return picLeft; }
    QWidget* centerPanel() const { return picCenter; }

    // Connected at start-up: the game tree (unless a start file was given)
    // and the logout page; the search, login and registration buttons work.
    void onlineSetUp(bool startFileGiven);
    // Offline: every pane blank, the buttons disabled.
    void offlineSetUp();
    // The connection came back: the game tree and the logout page load.
    void connectionBack();
    // Unload: the site is told the user has gone.
    void logOut();

    // The page is shown; a start file kept the game tree from loading, so it loads now.
    void showPage(bool loadTreeNow);
    // Another page is shown: the main pane goes.
    void hideMainPane();
    void focusSearchBox();

private:
    void enableButtons(bool enabled);
    QString siteUrl(const QString& path) const;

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
