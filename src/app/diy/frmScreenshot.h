#pragma once

#include "platform/NamedText.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace mipo::platform {
class FlashControl;
class FlashControlFactory;
} // namespace mipo::platform

namespace mipo::app {

class ClickLabel;
class DiyPage;
class PlayerMovieFile;
class SkinButton;

// The screenshot window of the DIY page ("截图"): plays one file in a Flash
// control of its own over the player area, grabs that area as a BMP picture
// and hands it to the DIY page as the edited item's thumbnail (mode "DXSLT",
// by hand or by an automatic run along the item list) or as the album
// picture ("ZJSLT"). Files dropped on the window play in it.
class frmScreenshot : public QDialog {
    Q_OBJECT
public:
    // commandLine: the program's whole command line after its name.
    frmScreenshot(DiyPage& page, std::shared_ptr<platform::FlashControlFactory> flash, const QString& commandLine,
                  QWidget* parent = nullptr);
    ~frmScreenshot() override;

    // The player entry: one file, or a "|"-separated list with its titles.
    void GotADrop(const QString& files, const QString& titles);

    // Handlers, public so that a run can be driven step by step.
    void Timer1_Timer();
    void Timer2_Timer();
    void chkSD_Click();
    void chkZD_Click();
    void imgScreenshot_Click();
    void imgStart_Click();
    void imgReturn_Click();
    void imgReset_Click();
    void imgClear_Click();
    void cmdClose_Click();

    // The player area's size in pixels, which every grab has.
    static constexpr QSize kGrabSize{381, 285};
    // The last grab of this opening; empty before the first.
    const QString& ShotBmp() const { return shotBmp_; }
    platform::FlashControl* control() const { return ctrl_.get(); }
    const QString& SwfFile() const { return swfFile_; }
    QTimer& timer1() { return Timer1; }
    QTimer& timer2() { return Timer2; }
    // The player area as the window shows it, at kGrabSize.
    QImage grabPlayerArea();

    // Every way out of the window ends here.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void ApplyScreenshot();
    // Grabs the player area into a new picture file, which becomes the last
    // grab; what to tell the user when there was no picture to grab or it
    // could not be saved.
    std::optional<platform::NamedText> takeShot();
    void shotFailed(const platform::NamedText& message);
    void setRunControlsEnabled(bool enabled);
    void setStartCaption(const QString& caption);
    void removeFlashPlayer();
    // The file named by txtFileFlv played when it is a .flv or .swf.
    void playOwnFile();

    DiyPage& page_;
    std::shared_ptr<platform::FlashControlFactory> flash_;
    QString commandLine_;
    std::unique_ptr<PlayerMovieFile> swfMovie_;
    QString swfFile_;
    std::unique_ptr<platform::FlashControl> ctrl_;
    std::unique_ptr<QObject> retiredControls_;
    QString shotBmp_;
    bool unloaded_ = false;
    QPoint dragOffset_;

    QLabel* lblCaption = nullptr;
    QLabel* imgMove = nullptr;
    ClickLabel* cmdClose = nullptr;
    QLabel* dragPic = nullptr;
    QLineEdit* txtFileFlv = nullptr;
    QLabel* lblDQ = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* chkSD = nullptr;
    QCheckBox* chkZD = nullptr;
    QLabel* lblJG1 = nullptr;
    QLineEdit* txtJG = nullptr;
    QLabel* lblJG2 = nullptr;
    SkinButton* imgStart = nullptr;
    ClickLabel* lblStart = nullptr;
    QLabel* imgPST = nullptr;
    QTimer Timer1;
    QTimer Timer2;
};

} // namespace mipo::app
