#pragma once

#include "platform/media/FlashControlBase.h"
#include "platform/media/PlayerPlayList.h"

#include <QFile>
#include <QTimer>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QMovie;
class QVideoFrame;
class QVideoSink;

namespace mipo::platform {

class PlayerMovieView;

// "ShockwaveFlash.ShockwaveFlash.10" loaded with the program's player movie:
// our own player over Qt Multimedia in place of a Flash video player. It
// plays the FlashVars play list (videos and sound through the media player,
// pictures and animated GIFs directly), draws its floating control panel and
// reports through FSCommand: "onVideoPlayerComplete" when the list has ended,
// "next" and "prev" from its buttons, "FullScreenOnShape" and
// "FullScreenOffShape" from its full-screen button, "closeshow" and
// "closehide" when its panel shows and hides. The callback "qorVb2Flash"
// with "fulloff" leaves its full-screen state.
class PlayerMovieControl : public FlashControlBase {
    Q_OBJECT
public:
    static constexpr const char* ProgId = "ShockwaveFlash.ShockwaveFlash.10";
    // The first line of our player-movie file.
    static constexpr const char* MovieMagic = "MIPO-PLAYER-MOVIE 1";
    // The command text of every report.
    static constexpr const char* ReportCommand = "mipoPlayer";
    // How long a picture stays up when its item gives no duration.
    static constexpr int PictureSeconds = 5;

    PlayerMovieControl(const QString& name, QWidget* container);
    ~PlayerMovieControl() override;

    static bool isPlayerMovie(const QString& path);
    // Starts loading a video or sound file before any control exists (the
    // start file, while the window is built); the first control that plays
    // the same file takes the loaded media player over.
    static void preload(const QString& path);

    void setBackgroundColor(qint32 color) override;
    void setMenu(bool) override { }
    // Anything but our player movie leaves the control empty, as a movie
    // that cannot be read does.
    void LoadMovie(int layer, const QString& path) override;
    void CallFunction(const QString& invokeXml) override;
    Showing showing() const override;

    // For tests and the screenshot code.
    PlayerMovieView* movieView() const { return view_; }
    int currentItem() const { return current_; }
    bool fullScreen() const { return fullScreen_; }
    const PlayerPlayList& playList() const { return list_; }
    bool isPlaying() const;

public slots:
    void playPause();
    void nextClicked();
    void prevClicked();
    void fullScreenClicked();

private:
    enum class Kind { Media, Picture };
    static Kind kindOf(const QString& path);
    void stop();
    void playItem(int index);
    // The view says why the item does not play.
    void showFailure(const QString& text);
    void itemEnded();
    void onFrame(const QVideoFrame& frame);
    // The media item cannot play: the player area says so, and the list stops there.
    void mediaFailed(const QString& why);
    void report(const char* text);

    PlayerMovieView* view_ = nullptr;
    std::unique_ptr<QMediaPlayer> media_;
    std::unique_ptr<QAudioOutput> audio_;
    std::unique_ptr<QVideoSink> sink_;
    // The picture shown, opened once for all its readers; the movie reads
    // it while it plays.
    QFile picture_;
    std::unique_ptr<QMovie> movie_;
    QTimer pictureTimer_;
    PlayerPlayList list_;
    int current_ = -1;
    bool fullScreen_ = false;
    bool completed_ = false;
    bool failed_ = false; // the view says why the item does not play
    bool firstFrameSent_ = false;
    // The media item's file holds pictures (by its tags), and one of them has been shown.
    bool picturesHeld_ = false;
    bool pictureShown_ = false;
};

} // namespace mipo::platform
