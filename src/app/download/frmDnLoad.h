#pragma once

#include "web/DownloadQueue.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;

namespace mipo::controls {
class Xp_ProgressBar;
}

namespace mipo::platform {
class MsgText;
}

namespace mipo::app {

class AppSettings;

// The download window: a small borderless panel with rounded corners at the
// bottom-right corner of the work area, showing the file being fetched and
// its progress. Every download to disk goes through it: the queue of the
// download tools page (ShowDownLoad) and the upgrade's direct run
// (ShowDownLoadOld). A double click asks whether to stop the downloads.
class frmDnLoad : public QWidget, private web::DownloadWindow {
    Q_OBJECT
public:
    // owner: the main window, which the panel stays with.
    frmDnLoad(AppSettings& settings, QWidget* owner, std::unique_ptr<web::Fetcher> fetcher = {});
    ~frmDnLoad() override;

    // ended: see web::DownloadQueue::ShowDownLoad.
    void ShowDownLoad(const QString& fileList, std::function<void()> ended = {})
    {
        queue_.ShowDownLoad(fileList, std::move(ended));
    }
    void ShowDownLoadOld(const QString& fileList, web::DownloadQueue::DirectDone done)
    {
        queue_.ShowDownLoadOld(fileList, std::move(done));
    }
    // The program ends: the running transfer stops at once, its partial
    // file goes, and nothing queued is fetched.
    void stopDownloads();
    // The batches still queued (each ending in "|#|").
    QString DownQueue() const { return queue_.DownQueue(); }
    // Where the log lines go (each ending in CR LF); the download tools page
    // hands in its log box.
    void setLog(std::function<void(const QString&)> sink) { queue_.setLog(std::move(sink)); }

    // While held, the files that did not arrive are kept, to be named in one
    // box once released (at the end of the run going then). A box naming
    // such files names those of every run that ends while it is open, each
    // file once.
    void holdFailureReports(bool hold);

    // Double click: the question, and on OK the downloads stop.
    void Form_DblClick();
    bool imgMove_MouseMove();

    // What the window has painted of itself.
    const QImage& canvas() const { return canvas_; }
    // The work area the window is placed on; the screen's when not given.
    void setWorkArea(std::optional<QRect> area) { workArea_ = area; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setUp() override;
    void showWindow() override;
    void setTitle(const QString& text) override;
    void setProgress(qint32 max, qint32 value) override;
    void unload() override;
    void reportFailures(const QList<web::FailedFile>& failed) override;
    void reportUnwritableFolder(const QString& folder, const QString& cause, const QList<web::FailedFile>& failed) override;
    // Names the files kept, unless held or a run still goes.
    void sayFailures();

    class Flags;
    std::unique_ptr<Flags> flags_;
    std::unique_ptr<web::Fetcher> fetcher_;
    web::DownloadQueue queue_;
    QLineEdit* txtTitle = nullptr;
    controls::Xp_ProgressBar* ProgressBar1 = nullptr;
    QImage canvas_;
    std::optional<QRect> workArea_;
    bool failuresHeld_ = false;
    QList<web::FailedFile> keptFailures_; // not named yet
    QList<web::FailedFile> namedFailures_; // in the box that is open
    std::unique_ptr<platform::MsgText> failureText_;
};

} // namespace mipo::app
