#pragma once

// The main window. One class, implemented in several files by area:
//   frmMain.cpp           start-up, first activation, wait loop, unload
//   frmMain_Chrome.cpp    title bar, tool strip, site links, joiner hand-over
//   frmMain_Pages.cpp     the page panels and the page switch
//   frmMain_Player.cpp    player host, view and play modes
//   frmMain_Settings.cpp  settings page, boss key
//   frmMain_Library.cpp   offline library, item strip, collection playing
// Each area keeps its members inside its own marked section below.

#include "app/frmMainServices.h"
#include "platform/media/FlashControl.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace mipo::platform {
class WebPane;
}

namespace mipo::app {

class SkinButton;

// Shared flags that outlive any one window: the connection state and the
// download window's busy flags (cleared by start-up before any download).
struct AppGlobals {
    static bool NetOnline;
    static bool DownBusy;
    static bool OldDownBusy;
};

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(frmMainServices services, QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- window: start-up, chrome, tool strip, pages ----
public:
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

    const frmMainServices& services() const { return services_; }

    // State that start-up resets.
    QString startFile;
    bool qorStartFile = false;
    bool qorFirst = false;
    bool qorUpdate = false;
    int qorListIndex = -1;
    int PlayingIndex = -1;
    bool FullScreenMode = false;
    QVariant qorLstSel = -1;
    QString qorLstStr;
    QString ProjectFile;
    QString SwfFile;
    std::unique_ptr<platform::FlashControl> ctrl;
    int qorKK = 6;
    QStringList PageNames;
    QString qorTitle;
    QString qorLBJ;
    bool BossKeyShow = false;
    bool AppClosing = false;
    bool flagSkin = false;

    // Timers of the window (all start disabled).
    QTimer Timer1;      // connection poll, 5000 ms
    QTimer TimerShow;   // joiner closed: show the window again, 10 ms once
    QTimer TimerUpdate; // upgrade download after the user agreed, 100 ms once

    // Title bar and tool strip.
    QLabel* qorCaption = nullptr;
    QWidget* imgMove = nullptr;
    SkinButton* imgMin = nullptr;
    SkinButton* imgClose = nullptr;
    std::array<SkinButton*, 7> imgTools{};
    std::array<SkinButton*, 7> imgTools2{};

    // Online page: its own panels and the web panes.
    QWidget* picLeft = nullptr;
    QWidget* picTop = nullptr;
    QWidget* picCenter = nullptr;
    QWidget* Picture1 = nullptr;
    platform::WebPane* WebBrowser1 = nullptr; // game tree
    platform::WebPane* WebBrowser2 = nullptr; // main pane
    platform::WebPane* WebBrowser3 = nullptr; // user pane
    platform::WebPane* WebBrowser4 = nullptr; // pop-up pane
    platform::WebPane* WebBrowserFLV = nullptr;
    QLineEdit* username = nullptr;
    QLineEdit* password = nullptr;
    QLabel* lblSearch = nullptr;
    QLineEdit* skey = nullptr;
    SkinButton* cmdSearch = nullptr;
    SkinButton* cmdLogin = nullptr;
    SkinButton* cmdReg = nullptr;

    // Offline page: the panels the player and the library fill. Every
    // control of this section is made by the window's own set-up, in its
    // design place; the areas may move them and add their own controls.
    QWidget* picTJXYX = nullptr;
    QWidget* picTJXYX_Left = nullptr;
    QWidget* picTJXYX_Center = nullptr;
    QWidget* picTJXYX_Right = nullptr;
    QWidget* dragPicBase = nullptr;
    QWidget* dragPic = nullptr;
    QWidget* picSJJ = nullptr;
    QLabel* showReturn = nullptr;
    QLabel* imgMipoview = nullptr;

    // The other pages.
    QWidget* picDIYYXHJ = nullptr;
    QListWidget* lstZJLB = nullptr;
    QWidget* picXZFZGJ = nullptr;
    QWidget* picXTSZ = nullptr;
    QWidget* picZXSJ = nullptr;
    QWidget* picGY = nullptr;
    QLabel* lblLocalVersion = nullptr;
    QLabel* lblUpdate = nullptr;
    SkinButton* cmdUpdate = nullptr;
    SkinButton* cmdShowJoin = nullptr;
    QLabel* lblShowJoin = nullptr;
    QLabel* lblOpenURL = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label34 = nullptr;

    // Group frames 0-10 and the check boxes that start-up paints in the page colour.
    std::vector<QGroupBox*> Frame;
    QCheckBox* chkAll = nullptr;
    QCheckBox* chkJoin = nullptr;
    QCheckBox* chkShowLBJ = nullptr;
    QCheckBox* chkLBXF = nullptr;
    QCheckBox* chkLBLX = nullptr;
    QCheckBox* chkMip = nullptr;
    QCheckBox* chkSwf = nullptr;
    QCheckBox* chkFlv = nullptr;
    QCheckBox* chkMLSave = nullptr;
    QCheckBox* chkZJXZ = nullptr;
    QCheckBox* chkJS = nullptr;

    // Folder settings read at start-up (the settings page edits them).
    QLineEdit* txtZD01 = nullptr;
    QLineEdit* txtGCML = nullptr;
    QLineEdit* txtMip = nullptr;
    QLineEdit* txtXZML = nullptr;

    // Upgrade check of the upgrade page (filled in by the web services).
    void cmdUpdate_Click();

    // DIY page: choosing a listed project names its file in the program's
    // "pmi" folder and opens it (the opening comes with the DIY editor).
    QString qorZJName;
    void lstZJLB_Click();
    void imgOpen_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildChrome();
    void buildPages();
    void buildOnlinePage();
    void buildOfflinePage();
    void buildDiyPage();
    void buildDownloadPage();
    void buildSettingsPanel();
    void buildUpgradePage();
    void buildAboutPage();
    void setPanels(QWidget* shown, QWidget* shownToo = nullptr);
    void fillProjectList();
    void readAssociations();
    void readFolderSettings();
    void onlineSetUp();
    void offlineSetUp();
    QString siteUrl(const QString& path) const;
    void openUrlInBrowser(const QString& url);
    void endProcess(int code);

    frmMainServices services_;
    bool unloaded_ = false;
    bool activating_ = false;

    // ---- player host ----
public:
    // Start-up steps 6-8: the player movie written out and the first
    // "flashplayer" control created in dragPic at size 0 x 0.
    void startUpPlayer();
    // Area set-up, run once by the constructor after the page panels exist.
    void setupPlayerArea();
    // Plays one file, or a "|"-separated list with its titles, in a new control.
    void GotADrop(const QString& files, const QString& titles, QWidget* window);
    // Removes the "flashplayer" control when there is one. Safe inside the
    // control's own event: it leaves the window and falls silent at once and
    // is deleted once the event loop runs again.
    void removeFlashPlayer();
    // Unload and the close button: full screen left, the player movie's
    // temporary file removed.
    void restoreDesktop();
    // True while the window holds a "flashplayer" control.
    bool flashPlayerExists() const;

    // View modes ("放 大", "宽 屏", "窗 口", "全 屏") and the return button.
    void showMax_Click();
    void showWide_Click();
    void showWin_Click();
    void showFull_Click();
    void showReturn_Click();
    // Play modes: the toggles "连续" and "循环" and the four boxes' rules.
    void showLX_Click();
    void showXF_Click();
    void chkLX_Click();
    void chkXF_Click();
    void chkLBLX_Click();
    void chkLBXF_Click();

    QCheckBox* chkLX = nullptr; // continuous play of the open collection (no caption)
    QCheckBox* chkXF = nullptr; // loop the open collection (no caption)
    QLabel* showMax = nullptr;
    QLabel* showWide = nullptr;
    QLabel* showWin = nullptr;
    QLabel* showFull = nullptr;
    QLabel* showLX = nullptr;
    QLabel* showXF = nullptr;
    QLabel* lblMax = nullptr;
    QLabel* lblWide = nullptr;
    QLabel* lblWindow = nullptr;
    QLabel* lblFull = nullptr;
    QLabel* lblLX = nullptr;
    QLabel* lblXF = nullptr;

private:
    void playerEvent(const QString& eventName, const QStringList& values);
    void createFlashPlayer(const QString& progId);
    void playModeBoxClicked(int box, bool ticked);
    void showPlayModes();
    std::shared_ptr<class PlayModeBoxes> playModes_;
    std::shared_ptr<class PlayerMovieFile> swfMovie_;
    // Parent of removed controls until their deferred deletion (or the window's end).
    std::unique_ptr<QObject> retiredControls_;
    bool syncingPlayModes_ = false;
    // ---- end player host ----

    // ---- settings page ----
public:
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

    // ---- offline library ----
public:
    // Area set-up, run once by the constructor after the page panels exist.
    void setupLibraryPanel();
    // The offline page's library build, run by ShowPage("脱机小游戏").
    void rebuildLibrary();

    // Everything of the library, the item strip and the album panel lives
    // here (app/LibraryParts.h); tests reach the controls through it.
    struct LibraryParts;
    struct LibraryPartsDeleter {
        void operator()(LibraryParts* parts) const;
    };
    LibraryParts& library() const { return *library_; }

    void Picasa_ItemClick(qint32 Relative, qint32 Index);
    void Picasa_ItemMove(qint32 Relative, qint32 Index);
    void Picasa_HeaderClick(qint32 Index);
    void Picasa_HeaderMove(qint32 Index);
    // Selection handler of the hidden list: opens a collection or plays a file.
    void lstMipPath_Click();
    // Makes p the selected position of the hidden lists and runs their selection handler.
    void selectLibraryPosition(int p);
    void cmdLoadmip_Click();
    void cmdDelete_Click();
    void RemoveMissingItem(int header, int index);
    static bool qorPathExsit(const QString& sourcePath, const QStringList& qorList);
    // The full paths of the library's entries (the hidden list lstMip), in list order.
    QStringList libraryPaths() const;
    // Every event of the Flash control: the player's reports drive continuous play.
    void ctrl_ObjectEvent(const QString& eventName, const QStringList& values);
    void TimerPlay_Timer();
    int qorSelectIndex = 0;

private:
    std::unique_ptr<LibraryParts, LibraryPartsDeleter> library_;
    void syncSelectionState();
    void showAlbumPanel(bool album);
    // ---- end offline library ----

    // ---- collection panel ----
public:
    // Area set-up, run once by the constructor after the page panels exist.
    void setupCollectionPanel();
    // Item strip with n elements (start-up passes 0).
    void qorListCSH(int n);
    void clearList();
    void setSelected(int qorSelect);
    void imgList_Click(int Index);
    void lblTitle_Click(int Index);
    void picUp_Click();
    void picDown_Click();
    void TimerUp_Timer();
    void TimerDown_Timer();
    void TimerLSHJ_Timer();
    void TimerLX_Timer();
    void qorURL_Click();
    // The collection readers' work on the window: album panel and strip, and one item played.
    void LoadMipInfo(const QString& path);
    void PlayMipItem(const QString& path, int itemNumber);

private:
    void showItemIntroduction(const QString& text);
    void placeStrip();
    void moveStripPanels();
    void startStripTimers();
    // ---- end collection panel ----
};

} // namespace mipo::app
