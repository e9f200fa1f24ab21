#pragma once

// The main window: its own title bar, the tool strip and the page switch,
// start-up, the boss-key wait loop and unload, and the wiring between the
// parts that fill its pages:
//   frmMain.cpp           start-up, first activation, wait loop, unload
//   frmMain_Chrome.cpp    title bar, tool strip, site links, joiner hand-over
//   frmMain_Pages.cpp     the page frames and the page switch
//   frmMain_Offline.cpp   how library, collection panel and player work together

#include "app/window/frmMainServices.h"
#include "web/ServiceReply.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QLabel;
class QTimer;

namespace mipo::platform {
class BackgroundJob;
}

namespace mipo::app {

class AppSettings;
class CollectionPanel;
class DiyPage;
class DownloadToolsPage;
class frmDnLoad;
class frmJoinFlv;
class LibraryPanel;
class OnlinePages;
class PlayerHost;
class SettingsPage;
class SkinButton;

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(frmMainServices services, QWidget* parent = nullptr);
    ~frmMain() override;

    // Start-up in full: returns only once AppClosing is set.
    void Form_Load();
    // Start-up steps up to showing the window, without entering the wait loop.
    void startUp();
    void Form_Activate();
    void CheckOnline();
    void BossKeyLoop();
    // What a boss-key press does to the window: hides it, or shows it
    // normal (not minimised) and on top.
    void bossKeyShowWindow(bool shown);
    void Form_Unload();
    void imgClose_Click();
    void appExit(const QString& formName);
    static bool IsFileLocked(const QString& path);

    void qorInitBJ();
    // Escape: full screen, the player's or the site's, gives way to the
    // layout from before it; nothing outside full screen.
    void leaveFullScreen();
    void imgTools_Click(int Index);
    void imgTools2_Click(int Index);
    void imgMin_Click();
    // Hands the window to the window manager's move; false when none takes it.
    bool imgMove_MouseMove();
    void lblOpenURL_Click();
    void Image1_Click();
    void Label34_Click();
    void imgMipoview_Click();
    void cmdShowJoin_Click();
    void lblShowJoin_Click();
    void TimerShow_Timer();
    // The FLV joiner window, made on first use and kept.
    frmJoinFlv& joiner();
    // A partly fetched set of segments is being continued: the joiner's list
    // is emptied (loaded first when needed), so its next showing starts empty.
    void clearJoinerList();
    // The full paths of the library's entries (its hidden list lstMip).
    QStringList libraryPaths() const;
    void ShowPage(const QString& title);
    // The upgrade page's button: checks for a newer release, or downloads
    // and starts the updater once one was found and the user agreed.
    void cmdUpdate_Click();
    void lblUpdate_Click();
    void TimerUpdate_Timer();
    // The version service was asked and has not answered yet.
    bool checkingVersion() const;
    // The download window, made on first use and kept.
    frmDnLoad& downloadWindow();

    // Plays one file, or a "|"-separated list with its titles, in the player area.
    void GotADrop(const QString& files, const QString& titles, QWidget* window);
    // Every event of the Flash control: the player's reports drive continuous play.
    void ctrl_ObjectEvent(const QString& eventName, const QStringList& values);

    // The parts.
    AppSettings& settings() const { return *settings_; }
    PlayerHost& player() const { return *player_; }
    LibraryPanel& library() const { return *library_; }
    CollectionPanel& collection() const { return *collection_; }
    DiyPage& diy() const { return *diy_; }
    DownloadToolsPage& downloadTools() const { return *download_; }
    OnlinePages& online() const { return *online_; }
    SettingsPage& settingsPage() const { return *settingsPage_; }
    const frmMainServices& services() const { return services_; }
    const QStringList& pageNames() const { return PageNames; }

    // The window's own state.
    QString startFile;         // the file named on the command line
    bool qorStartFile = false; // a start file kept the game tree from loading
    // The start file goes into the load list once the program has shown it
    // can play it: a collection opens, a game or video shows its first frame.
    bool startFilePlayable = false;
    bool qorFirst = false;     // the first activation is done
    QString qorTitle;          // the title without the boss key
    bool BossKeyShow = false;  // what the next boss-key press does
    bool AppClosing = false;   // the wait loop ends

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The settings file or the load list that nothing can be kept in: said once, at the start.
    void sayUnkeptFiles();
    void buildChrome();
    // The title bar spans the window, its buttons at the right edge, whatever its width.
    void placeTitleBar();
    // A layout of the player or the online page changed: the window paints
    // its band and tool strip only while no page lies over them.
    void chromeFollowsLayout();
    void buildPages();
    void buildOfflineFrames();
    void buildUpgradePage();
    void buildAboutPage();
    void wireOfflineParts();
    // The panels the page switch shows and hides.
    std::array<QWidget*, 7> pagePanels() const;
    void setPanels(QWidget* shown, QWidget* shownToo = nullptr);
    void showAlbumPanel(bool album);
    // Asks the version service; the rest follows in versionReplied(). Asked
    // by the user (a click), a service that cannot be reached is said; the
    // check at start-up stays silent then.
    void checkVersion(bool askedByUser);
    // The rest of the upgrade button's click, once the version service answered.
    void versionReplied(const std::optional<web::ServiceRecords>& reply);
    // Every fetch and download of the window ends now (the window unloads).
    void stopNetworkWork();
    void onlineSetUp();
    void offlineSetUp();
    void openUrlInBrowser(const QString& url);
    void endProcess(int code);

    frmMainServices services_;
    bool unloaded_ = false;
    bool activating_ = false;
    bool qorUpdate = false;
    // The version check on its way was asked for by the user.
    bool versionAsked_ = false;
    bool bandsShown_ = true;
    int qorKK = 6;
    QStringList PageNames;

    // Timers of the window (all start disabled).
    // The connection poll: every kConnectionPollMs while offline; the game
    // tree's failures set its first look later.
    static constexpr int kConnectionPollMs = 5000;
    QTimer* Timer1 = nullptr;
    QTimer* TimerShow = nullptr;   // joiner closed: show the window again, 10 ms once
    QTimer* TimerUpdate = nullptr; // upgrade download after the user agreed, 100 ms once

    // Title bar and tool strip.
    QLabel* qorCaption = nullptr;
    QWidget* imgMove = nullptr;
    SkinButton* imgMin = nullptr;
    SkinButton* imgClose = nullptr;
    std::array<SkinButton*, 7> imgTools{};
    std::array<SkinButton*, 7> imgTools2{};

    // The page frames: the offline page's, and the panels of the upgrade and about pages.
    QWidget* picTJXYX = nullptr;
    QWidget* picTJXYX_Left = nullptr;
    QWidget* picTJXYX_Center = nullptr;
    QWidget* picTJXYX_Right = nullptr;
    QWidget* dragPicBase = nullptr;
    QWidget* picZXSJ = nullptr;
    QWidget* picGY = nullptr;
    QLabel* lblLocalVersion = nullptr;
    QLabel* lblFBTime = nullptr;
    QLabel* lblNewVersion = nullptr;
    QLabel* lblNewTime = nullptr;
    QLabel* lblUpdate = nullptr;
    SkinButton* cmdUpdate = nullptr;
    frmDnLoad* dnLoad_ = nullptr;

    std::unique_ptr<AppSettings> settings_;
    OnlinePages* online_ = nullptr;
    PlayerHost* player_ = nullptr;
    LibraryPanel* library_ = nullptr;
    CollectionPanel* collection_ = nullptr;
    DiyPage* diy_ = nullptr;
    DownloadToolsPage* download_ = nullptr;
    SettingsPage* settingsPage_ = nullptr;
    std::unique_ptr<frmJoinFlv> joiner_;
    // The upgrade's question to the version service, off the window's thread.
    std::unique_ptr<platform::BackgroundJob> versionJob_;
};

} // namespace mipo::app
