#include "platform/media/PlayerMovieControl.h"

#include "platform/MediaFile.h"
#include "platform/Trace.h"
#include "platform/media/PlayerMovieView.h"
#include "platform/media/VideoFrameImage.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMediaPlayer>
#include <QMovie>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace mipo::platform {

namespace {

// A video started before the window was built (preload), waiting for the
// first control that plays that file.
struct Preloaded {
    QString path; // absolute
    QPointer<QMediaPlayer> media;
};

Preloaded& preloaded()
{
    static Preloaded p;
    return p;
}

QString pictureFailureText(FileProblem problem)
{
    return problem == FileProblem::None ? QStringLiteral("无法打开：图片已损坏，或者不是能显示的格式。")
                                        : QStringLiteral("无法打开：") + fileProblemText(problem);
}

} // namespace

PlayerMovieControl::PlayerMovieControl(const QString& name, QWidget* container)
    : FlashControlBase(QString::fromLatin1(ProgId), name, container)
{
    view_ = new PlayerMovieView;
    setView(view_);
    connect(view_, &PlayerMovieView::playClicked, this, &PlayerMovieControl::playPause);
    connect(view_, &PlayerMovieView::nextClicked, this, &PlayerMovieControl::nextClicked);
    connect(view_, &PlayerMovieView::prevClicked, this, &PlayerMovieControl::prevClicked);
    connect(view_, &PlayerMovieView::fullScreenClicked, this, &PlayerMovieControl::fullScreenClicked);
    connect(view_, &PlayerMovieView::panelShownChanged, this, [this](bool shown) { report(shown ? "closeshow" : "closehide"); });
    connect(view_, &PlayerMovieView::seekRequested, this, [this](double f) {
        if (media_ && media_->duration() > 0)
            media_->setPosition(qint64(f * double(media_->duration())));
    });
    connect(view_, &PlayerMovieView::volumeRequested, this, [this](double v) {
        if (audio_)
            audio_->setVolume(float(v));
        view_->setVolume(v);
    });
    connect(view_, &PlayerMovieView::pictureDrawn, this, [this] {
        if (!firstFrameSent_) {
            firstFrameSent_ = true;
            emit firstFrameShown();
        }
    });
    pictureTimer_.setSingleShot(true);
    connect(&pictureTimer_, &QTimer::timeout, this, &PlayerMovieControl::itemEnded);
}

PlayerMovieControl::~PlayerMovieControl()
{
    stop();
}

void PlayerMovieControl::preload(const QString& path)
{
    if (preloaded().media || !checkMediaFile(path).ok() || !QCoreApplication::instance())
        return;
    // Owned by the application until a control takes it over, so one nobody
    // took goes before the application does.
    auto* media = new QMediaPlayer(QCoreApplication::instance());
    auto* audio = new QAudioOutput(media);
    media->setAudioOutput(audio);
    media->setSource(QUrl::fromLocalFile(path));
    preloaded() = {QFileInfo(path).absoluteFilePath(), media};
    // Nobody came for it (the start file was not played after all): it goes.
    QTimer::singleShot(30000, media, [media] {
        if (media->parent() == QCoreApplication::instance())
            media->deleteLater();
    });
}

bool PlayerMovieControl::isPlayerMovie(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray magic(MovieMagic);
    return f.read(magic.size() + 1) == magic + '\n';
}

void PlayerMovieControl::setBackgroundColor(qint32 color)
{
    // 0x00BBGGRR; -1 keeps the movie's own black.
    view_->setBackground(color < 0 ? QColor(Qt::black) : QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
}

bool PlayerMovieControl::isPlaying() const
{
    if (pictureTimer_.isActive() || (movie_ && movie_->state() == QMovie::Running))
        return true;
    return media_ && media_->playbackState() == QMediaPlayer::PlayingState;
}

PlayerMovieControl::Kind PlayerMovieControl::kindOf(const QString& path)
{
    const QString type = path.right(4).toLower();
    if (type == QLatin1String(".jpg") || type == QLatin1String(".gif") || type == QLatin1String(".png")
        || type == QLatin1String(".bmp") || type == QLatin1String("jpeg"))
        return Kind::Picture;
    return Kind::Media;
}

void PlayerMovieControl::stop()
{
    pictureTimer_.stop();
    if (movie_) {
        movie_->disconnect(this);
        movie_->stop();
        movie_.reset();
    }
    picture_.close();
    if (media_) {
        media_->disconnect(this);
        media_->stop();
    }
}

void PlayerMovieControl::LoadMovie(int, const QString& path)
{
    stop();
    current_ = -1;
    completed_ = false;
    failed_ = false;
    firstFrameSent_ = false;
    view_->clearPicture();
    view_->setCaption({});
    list_ = isPlayerMovie(path) ? PlayerPlayList::parse(FlashVars()) : PlayerPlayList{};
    if (!list_.valid)
        return;
    view_->setSettings(list_);
    if (!list_.items.empty())
        playItem(0);
}

void PlayerMovieControl::playItem(int index)
{
    // An item that starts over (a list of one that repeats) keeps its last
    // picture up until its first new one replaces it: the loop goes round
    // without the item's name on black for the moment between, and a grab
    // in that moment still finds the picture the user sees.
    const bool again = index == current_ && !failed_;
    stop();
    current_ = index;
    completed_ = false;
    failed_ = false;
    const PlayerPlayList::Item& item = list_.items[size_t(index)];
    if (!again)
        view_->clearPicture();
    view_->setCaption(item.title.isEmpty() ? QFileInfo(item.source).fileName() : item.title);
    view_->setPosition(0, 0);

    if (kindOf(item.source) == Kind::Picture) {
        const int ms = int((item.duration > 0 ? item.duration : PictureSeconds) * 1000);
        pictureTimer_.setInterval(ms);
        // The picture readers would open a path as they are given it and
        // wait on a pipe: they read the file looked at, opened once, so
        // that nothing can take its place between the look and the reading.
        if (FileProblem problem = FileProblem::None; !openRegularFile(picture_, item.source, nullptr, &problem)) {
            trace(QStringLiteral("picture not shown: %1: %2").arg(item.source, fileProblemCause(problem)));
            showFailure(pictureFailureText(problem));
            return;
        }
        movie_ = std::make_unique<QMovie>(&picture_);
        if (movie_->isValid() && movie_->frameCount() != 1) {
            connect(movie_.get(), &QMovie::frameChanged, this, [this] { view_->setPicture(movie_->currentImage()); });
            movie_->start();
        } else {
            movie_.reset();
            picture_.seek(0);
            QImageReader reader(&picture_);
            reader.setAutoTransform(true);
            const QImage image = reader.read();
            picture_.close();
            if (image.isNull()) {
                trace(QStringLiteral("picture not shown: %1: %2").arg(item.source, reader.errorString()));
                showFailure(pictureFailureText(FileProblem::None));
                return;
            }
            view_->setPicture(image);
        }
        view_->setPlaying(list_.autoPlay);
        if (list_.autoPlay)
            pictureTimer_.start();
        return;
    }

    // A missing file, a folder, a pipe or an empty file never reaches the
    // media player, whose own (English) errors say less than ours.
    if (const MediaFileState state = checkMediaFile(item.source, &picturesHeld_); !state.ok()) {
        trace(QStringLiteral("not played: %1: %2").arg(item.source, mediaFileCause(state)));
        showFailure(mediaFileText(state));
        return;
    }

    pictureShown_ = false;
    const QUrl url = QUrl::fromLocalFile(item.source);
    bool adopted = false;
    if (!media_) {
        Preloaded& early = preloaded();
        if (early.media && early.path == QFileInfo(item.source).absoluteFilePath()) {
            // Started while the window was built: take it over as it stands.
            adopted = true;
            media_.reset(early.media.data());
            media_->setParent(nullptr);
            audio_.reset(media_->audioOutput());
            audio_->setParent(nullptr);
            early = {};
        } else {
            media_ = std::make_unique<QMediaPlayer>();
            // The media player needs a sound output even on a machine without a
            // sound device, or sound-only files fail to start.
            audio_ = std::make_unique<QAudioOutput>();
            media_->setAudioOutput(audio_.get());
        }
        sink_ = std::make_unique<QVideoSink>();
        audio_->setVolume(float(list_.volume));
        view_->setVolume(list_.volume);
    }
    connect(sink_.get(), &QVideoSink::videoFrameChanged, this, &PlayerMovieControl::onFrame, Qt::UniqueConnection);
    // The picture output joins only once the media has loaded: while it is
    // attached, the media player's first frame waits on a round trip to this
    // thread that the player's own set-up holds up for a good 300 ms.
    media_->setVideoSink(nullptr);
    connect(media_.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::LoadedMedia && media_->videoSink() != sink_.get()) {
            media_->setVideoSink(sink_.get());
            if (list_.autoPlay)
                media_->play();
        } else if (s == QMediaPlayer::EndOfMedia) {
            // A video cut before its first whole picture plays to its end
            // (the sound it holds, or nothing) without showing one; the
            // media player may not count a picture it never got whole, the
            // file's tags do.
            if ((picturesHeld_ || media_->hasVideo()) && !pictureShown_)
                mediaFailed(QStringLiteral("ended without a picture"));
            else
                itemEnded();
        }
    });
    connect(media_.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) { mediaFailed(text); });
    connect(media_.get(), &QMediaPlayer::positionChanged, this,
            [this](qint64 ms) { view_->setPosition(ms, media_->duration()); });
    connect(media_.get(), &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
        view_->setPlaying(s == QMediaPlayer::PlayingState);
        // Sound alone draws no picture: that it plays is its first frame.
        if (s == QMediaPlayer::PlayingState && !media_->hasVideo() && !picturesHeld_ && !firstFrameSent_) {
            firstFrameSent_ = true;
            emit firstFrameShown();
        }
    });
    if (adopted) {
        // Loaded already, or the status handler above starts it once it is;
        // a file it could not load gets the same message as here.
        if (media_->mediaStatus() == QMediaPlayer::LoadedMedia) {
            media_->setVideoSink(sink_.get());
            if (list_.autoPlay)
                media_->play();
        } else if (media_->mediaStatus() == QMediaPlayer::InvalidMedia) {
            mediaFailed(media_->errorString());
        }
        return;
    }
    if (media_->source() == url && media_->mediaStatus() != QMediaPlayer::InvalidMedia) {
        // The same file again (a repeated list of one): the player keeps it loaded.
        media_->setVideoSink(sink_.get());
        media_->setPosition(0);
        if (list_.autoPlay)
            media_->play();
        return;
    }
    media_->setSource(url);
}

void PlayerMovieControl::showFailure(const QString& text)
{
    failed_ = true;
    view_->clearPicture();
    view_->setCaption(text);
    view_->setPlaying(false);
}

FlashControl::Showing PlayerMovieControl::showing() const
{
    if (view_->hasPicture())
        return Showing::Picture;
    return failed_ ? Showing::Message : Showing::Nothing;
}

void PlayerMovieControl::onFrame(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return;
    const QImage image = videoFrameImage(frame);
    if (!image.isNull()) {
        pictureShown_ = true;
        view_->setPicture(image);
    }
}

void PlayerMovieControl::mediaFailed(const QString& why)
{
    // The media player may go on reporting a file it gave up on (an error,
    // then the end it reaches): the file failed once, and is said once.
    if (failed_)
        return;
    // The media player's text is for the trace; the player area says it in the program's words.
    const QString source = media_->source().toLocalFile();
    trace(QStringLiteral("not played: %1: %2").arg(source, why.isEmpty() ? QStringLiteral("refused by the media player") : why));
    const MediaFileState state = checkMediaFile(source);
    showFailure(state.ok() ? unplayableFileText() : mediaFileText(state));
}

void PlayerMovieControl::itemEnded()
{
    if (current_ + 1 < int(list_.items.size())) {
        playItem(current_ + 1);
    } else if (list_.repeat && !list_.items.empty()) {
        playItem(0);
    } else if (!completed_) {
        // The last picture stays up; the list is over.
        completed_ = true;
        pictureTimer_.stop();
        if (movie_)
            movie_->setPaused(true);
        view_->setPlaying(false);
        report("onVideoPlayerComplete");
    }
}

void PlayerMovieControl::playPause()
{
    if (current_ < 0)
        return;
    if (completed_) {
        playItem(current_);
        return;
    }
    const PlayerPlayList::Item& item = list_.items[size_t(current_)];
    if (kindOf(item.source) == Kind::Picture) {
        const bool running = pictureTimer_.isActive();
        if (running)
            pictureTimer_.stop();
        else
            pictureTimer_.start();
        if (movie_)
            movie_->setPaused(running);
        view_->setPlaying(!running);
    } else if (media_) {
        if (media_->playbackState() == QMediaPlayer::PlayingState)
            media_->pause();
        else
            media_->play();
    }
}

void PlayerMovieControl::nextClicked()
{
    if (current_ + 1 < int(list_.items.size()))
        playItem(current_ + 1);
    report("next");
}

void PlayerMovieControl::prevClicked()
{
    if (current_ > 0)
        playItem(current_ - 1);
    report("prev");
}

void PlayerMovieControl::fullScreenClicked()
{
    fullScreen_ = !fullScreen_;
    view_->setFullScreen(fullScreen_);
    report(fullScreen_ ? "FullScreenOnShape" : "FullScreenOffShape");
}

void PlayerMovieControl::CallFunction(const QString& invokeXml)
{
    QString name;
    QStringList args;
    if (!parseInvoke(invokeXml, &name, &args))
        return;
    if (name == QLatin1String("qorVb2Flash") && args.value(0) == QLatin1String("fulloff")) {
        fullScreen_ = false;
        view_->setFullScreen(false);
    }
}

void PlayerMovieControl::report(const char* text)
{
    reportFSCommand(QString::fromLatin1(ReportCommand), QString::fromLatin1(text));
}

} // namespace mipo::platform
