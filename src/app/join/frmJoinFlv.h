#pragma once

#include <QDialog>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QTimer;

namespace mipo::controls {
class Xp_ProgressBar;
}

namespace mipo::app {

// What the joiner reads from and tells the main window.
struct JoinerHost {
    // The full paths of the library's entries (its hidden list lstMip).
    std::function<QStringList()> libraryPaths;
    // The download folder as the settings page holds it (txtXZML).
    std::function<QString()> downloadFolderText;
    // The joiner has unloaded: the main window comes back (TimerShow).
    std::function<void()> unloaded;
    // Where the main window stands on the screen, frame included: the joiner
    // opens centred over it.
    std::function<QRect()> mainWindowFrame;
};

// The FLV joiner window ("合并Flv视频文件"): a list of FLV files joined into
// one file named in the save dialog, or, as numbered segments, each run of
// adjacent segments of one video into its merged file beside them. One object
// lives as long as the main window; like a form it is loaded (Form_Load) when
// first shown or touched, and unloaded (Form_Unload) when closed, which
// empties it for the next load.
class frmJoinFlv : public QDialog {
    Q_OBJECT
public:
    explicit frmJoinFlv(JoinerHost host);
    ~frmJoinFlv() override;

    // Loads the window if needed and shows it modally; returns once it has closed.
    void showModal();
    // Loads the window without showing it; its load handler runs once per load.
    void ensureLoaded();
    bool isLoaded() const { return loaded_; }
    // A partly fetched set is being continued: the list is emptied, after the
    // load (and its pre-fill) when the window was not loaded.
    void emptyList();
    // A join runs: the window's commands wait for it.
    bool isJoining() const { return joining_; }

    void Form_Load();
    void Form_Unload();
    void chkGLHB_Click(bool ticked);
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdDeleteAll_Click();
    void cmdMoveUp_Click();
    void cmdMoveDown_Click();
    void cmdJoin_Click();
    void cmdClose_Click();
    void imgClose_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    bool imgMove_MouseMove();
    // The tip of the list shows the full path of the entry under the mouse.
    void lstFlv_MouseMove(const QPoint& position);
    // Removes the last entry of the list that equals the name exactly.
    static void delList(const QString& lstName, QListWidget* lstBox);

    // The list's entries, in order.
    QStringList entries() const;
    QListWidget* list() const { return lstFlv; }

    // The output of the single join, as the save dialog gave it.
    QString newName;

protected:
    void paintEvent(QPaintEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void placeOverMainWindow();
    void moveSelected(int step);
    void resetToDesign();
    QString downloadFolder() const;
    // Holds the window's commands while a join runs.
    void setJoining(bool joining);
    void progress(qint32 max, qint32 value);
    // Deletes the files, letting events run after each; answers those that stay.
    static QStringList deleteFiles(const QStringList& files);
    void reportNotDeleted(const QStringList& files);

    JoinerHost host_;
    bool loaded_ = false;
    bool joining_ = false;

    QListWidget* lstFlv = nullptr;
    QCheckBox* chkGLHB = nullptr;
    QCheckBox* chkFDDel = nullptr;
    QWidget* picJD = nullptr;
    controls::Xp_ProgressBar* PB1 = nullptr;
    QLabel* lblCaption = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QList<QWidget*> commands_;
};

} // namespace mipo::app
