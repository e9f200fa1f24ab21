#pragma once

#include "app/collection/ContinuousPlay.h"
#include "app/player/ViewModes.h"
#include "platform/media/FlashControl.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace mipo::platform {
class FlashControlFactory;
}

namespace mipo::app {

class PlayModeBoxes;
class PlayerMovieFile;

// The frames of the offline page, laid out by the window. The player host
// fills dragPicBase and changes the frames' sizes for the view modes.
struct OfflineFrames {
    QWidget* picTJXYX = nullptr;        // the page
    QWidget* picTJXYX_Left = nullptr;   // the library
    QWidget* picTJXYX_Center = nullptr; // the album panel
    QWidget* picTJXYX_Right = nullptr;  // the item strip
    QWidget* dragPicBase = nullptr;     // the player with its band
};

// The player host: the one Flash control "flashplayer" in the player area,
// the player movie, the view modes ("放 大", "宽 屏", "窗 口", "全 屏") with
// the return button, the four play-mode boxes, and the played item's
// introduction in the band under the player.
class PlayerHost : public QObject {
    Q_OBJECT
public:
    // window is the main window: it parents the controls and goes full screen.
    PlayerHost(std::shared_ptr<platform::FlashControlFactory> flash, const OfflineFrames& frames, QWidget* window);
    ~PlayerHost() override;

    // Before the window is built: a video named as the start file starts
    // loading now, while the window is being built.
    static void startEarly(const QString& startFile);
    // Whether the start file is a video our player plays: such a start
    // leaves the web engine unloaded until a game or a page needs it.
    static bool startsWithVideo(const QString& startFile);

    // Start-up: nothing full screen, the return button hidden and shaped.
    void resetForStartUp();
    // Start-up steps 6-8: the player movie written out and the first
    // "flashplayer" control created in dragPic at size 0 x 0.
    void startUpPlayer();
    // Plays one file, or a "|"-separated list with its titles, in a new control.
    void GotADrop(const QString& files, const QString& titles, QWidget* window);
    // Removes the "flashplayer" control when there is one. Safe inside the
    // control's own event: it leaves the window and falls silent at once and
    // is deleted once the event loop runs again.
    void removeFlashPlayer();
    // Removes the control when all it shows is why its file does not play.
    void removeFailedPlayer();
    // Unload and the close button: full screen left, the player movie's
    // temporary file removed.
    void restoreDesktop();
    bool flashPlayerExists() const { return ctrl_ != nullptr; }
    platform::FlashControl* control() const { return ctrl_.get(); }
    const QString& SwfFile() const { return swfFile_; }
    bool FullScreenMode() const { return fullScreenMode_; }

    // The played item's introduction, shown while the item plays; empty hides it.
    void showItemIntroduction(const QString& text);
    QString itemIntroduction() const;
    void setReturnVisible(bool visible);
    void raiseReturn();
    // The player area shows (true) or gives its place to the album panel.
    void setPlayerShown(bool shown);

    // The four play-mode boxes as they stand.
    PlayModes playModes() const;

    // View modes and the return button.
    void showMax_Click();
    void showWide_Click();
    void showWin_Click();
    void showFull_Click();
    void showReturn_Click();
    // Escape: full screen ends and the view from before it comes back (the
    // return button brings the normal view); false outside full screen.
    bool leaveFullScreen();
    // Play modes: the toggles "连续" and "循环" and the four boxes' rules.
    void showLX_Click();
    void showXF_Click();
    void chkLX_Click();
    void chkXF_Click();
    void chkLBLX_Click();
    void chkLBXF_Click();

signals:
    // Every event of the Flash control, as it raised it.
    void ObjectEvent(const QString& eventName, const QStringList& values);
    // What GotADrop was given plays: the control shows its first frame.
    void played(const QString& files);
    // A view mode or the return button laid the page out anew.
    void viewChanged();

private:
    void playerEvent(const QString& eventName, const QStringList& values);
    void createFlashPlayer(const QString& progId);
    void playModeBoxClicked(int box, bool ticked);
    void showPlayModes();
    void buildBand();
    PlayerLayout currentLayout() const;
    void applyLayout(const PlayerLayout& l);
    void fit();

    std::shared_ptr<platform::FlashControlFactory> flash_;
    OfflineFrames frames_;
    QWidget* window_;
    std::unique_ptr<platform::FlashControl> ctrl_;
    std::unique_ptr<PlayModeBoxes> playModes_;
    std::unique_ptr<PlayerMovieFile> swfMovie_;
    // Parent of removed controls until their deferred deletion (or the host's end).
    std::unique_ptr<QObject> retiredControls_;
    QString swfFile_;
    bool fullScreenMode_ = false;
    PlayerLayout beforeFullScreen_; // the view full screen came from
    bool flagSkin_ = false;
    bool syncingPlayModes_ = false;

    QWidget* dragPic_ = nullptr;
    QWidget* picSJJ_ = nullptr;
    QLabel* showReturn_ = nullptr;
    QPlainTextEdit* qorDSJS_ = nullptr;
    QCheckBox* chkLX_ = nullptr;   // continuous play of the open collection (no caption)
    QCheckBox* chkXF_ = nullptr;   // loop the open collection (no caption)
    QCheckBox* chkLBLX_ = nullptr; // carry on along the library ("连续播放")
    QCheckBox* chkLBXF_ = nullptr; // loop the library ("循环播放")
    QLabel* showLX_ = nullptr;
    QLabel* showXF_ = nullptr;
};

} // namespace mipo::app
