#pragma once

// The main window: its own title bar, the tool strip and the page switch,
// start-up, the boss-key wait loop and unload, and the wiring between the
// parts that fill its pages:
//   frmMain.cpp           start-up, first activation, wait loop, unload
//   frmMain_Chrome.cpp    title bar, tool strip, site links, joiner hand-over
//   frmMain_Pages.cpp     the page frames and the page switch
//   frmMain_Offline.cpp   how library, collection panel and player work together
//   frmMain_Settings.cpp  settings page, boss key

#include "app/window/frmMainServices.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace mipo::app {

class AppSettings;
class CollectionPanel;
class DiyPage;
class DownloadToolsPage;
class LibraryPanel;
class OnlinePages;
class PlayerHost;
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
    void Form_Unload();
    void imgClose_Click();
    void appExit(const QString& formName);
    static bool IsFileLocked(const QString& path);

    void qorInitBJ();
    void imgTools_Click(int Index);
    void imgTools2_Click(int Index);
    void imgMin_Click();
    void imgMove_MouseMove();
    void lblOpenURL_Click();
    void Image1_Click();
    void Label34_Click();
    void imgMipoview_Click();
    void cmdShowJoin_Click();
    void lblShowJoin_Click();
    void TimerShow_Timer();
    void ShowPage(const QString& title);
    // Upgrade check of the upgrade page (filled in by the web services).
    void cmdUpdate_Click();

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
    const frmMainServices& services() const { return services_; }
    const QStringList& pageNames() const { return PageNames; }

    // The window's own state.
    QString startFile;         // the file named on the command line
    bool qorStartFile = false; // a start file kept the game tree from loading
    bool qorFirst = false;     // the first activation is done
    QString qorTitle;          // the title without the boss key
    bool BossKeyShow = false;  // what the next boss-key press does
    bool AppClosing = false;   // the wait loop ends

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildChrome();
    void buildPages();
    void buildOfflineFrames();
    void buildUpgradePage();
    void buildAboutPage();
    void wireOfflineParts();
    void setPanels(QWidget* shown, QWidget* shownToo = nullptr);
    void showAlbumPanel(bool album);
    void readAssociations();
    void readFolderSettings();
    void onlineSetUp();
    void offlineSetUp();
    void openUrlInBrowser(const QString& url);
    void endProcess(int code);

    frmMainServices services_;
    bool unloaded_ = false;
    bool activating_ = false;
    bool qorUpdate = false;
    int qorKK = 6;
    QStringList PageNames;

    // Timers of the window (all start disabled).
    QTimer* Timer1 = nullptr;      // connection poll, 5000 ms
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

    std::unique_ptr<AppSettings> settings_;
    OnlinePages* online_ = nullptr;
    PlayerHost* player_ = nullptr;
    LibraryPanel* library_ = nullptr;
    CollectionPanel* collection_ = nullptr;
    DiyPage* diy_ = nullptr;
    DownloadToolsPage* download_ = nullptr;

    // ---- settings page ----
public:
    QWidget* picXTSZ = nullptr;
    std::vector<QGroupBox*> Frame;
    QCheckBox* chkShowLBJ = nullptr;
    QCheckBox* chkMip = nullptr;
    QCheckBox* chkSwf = nullptr;
    QCheckBox* chkFlv = nullptr;
    QLineEdit* txtZD01 = nullptr;
    QLineEdit* txtGCML = nullptr;
    QLineEdit* txtMip = nullptr;
    QLineEdit* txtXZML = nullptr;
    QString qorLBJ;
    void buildSettingsPanel();
    // Area set-up, run once by the constructor after the page panels exist.
    void setupSettingsPage();
    // Start-up step 16: boss-key values, title, hot key registration.
    void startUpBossKey();
    // Unload and the close button: the hot key released.
    void releaseBossKey();

    // Boss key. KeyCode is a virtual-key code, Shift the mask 1 Shift, 2 Ctrl, 4 Alt.
    void txtLBJ_KeyDown(int KeyCode, int Shift);
    void chkShowLBJ_Click();
    void cmdLBJ_Click();
    // Folder settings.
    void cmdresetGCML_Click();
    void cmdresetMIP_Click();
    void cmdresetXZML_Click();
    void cmdSelectGCML_Click();
    void cmdSelectMip_Click();
    void cmdSelectXZFZ_Click();
    void cmdSelectZD01_Click();
    void cmdSetGCML_Click();
    void cmdSetMip_Click();
    void cmdSetXZML_Click();
    void cmdSetZD01_Click();
    // File associations.
    void cmdGL_Click();

    QLabel* Label8 = nullptr;
    QLineEdit* txtLBJ = nullptr;
    SkinButton* cmdLBJ = nullptr;
    SkinButton* cmdresetGCML = nullptr;
    SkinButton* cmdresetMIP = nullptr;
    SkinButton* cmdresetXZML = nullptr;
    SkinButton* cmdSelectGCML = nullptr;
    SkinButton* cmdSelectMip = nullptr;
    SkinButton* cmdSelectXZFZ = nullptr;
    SkinButton* cmdSelectZD01 = nullptr;
    SkinButton* cmdSetGCML = nullptr;
    SkinButton* cmdSetMip = nullptr;
    SkinButton* cmdSetXZML = nullptr;
    SkinButton* cmdSetZD01 = nullptr;
    SkinButton* cmdGL = nullptr;

private:
    struct SettingsPage; // the hot key and the page's helpers
    std::shared_ptr<SettingsPage> settingsPage_;
    // ---- end settings page ----
};

} // namespace mipo::app
