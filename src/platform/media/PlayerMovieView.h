#pragma once

#include "platform/media/PlayerPlayList.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace mipo::platform {

// The surface of our player movie: the current picture scaled as the play
// list asks, and the floating control panel (previous, play/pause, next,
// seek bar, time, volume, full screen) in the play list's colours. It only
// draws and reports clicks; the player decides what they do.
class PlayerMovieView : public QWidget {
    Q_OBJECT
public:
    explicit PlayerMovieView(QWidget* parent = nullptr);

    void setSettings(const PlayerPlayList& list);
    void setPicture(const QImage& picture);
    void clearPicture();
    void setCaption(const QString& text); // shown when there is no picture (sound, errors)
    const QString& caption() const { return caption_; }
    void setPlaying(bool playing);
    void setPosition(qint64 ms, qint64 durationMs);
    // What the panel's time shows: where the media stands and how long it is.
    qint64 position() const { return position_; }
    qint64 duration() const { return duration_; }
    void setVolume(double volume);
    void setFullScreen(bool on);
    void setBackground(const QColor& colour);
    bool panelShown() const { return panelShown_; }
    // Shows the panel as a mouse movement would.
    void showPanel();
    bool hasPicture() const { return !picture_.isNull(); }

    enum class Button { None, Prev, Play, Next, Seek, Volume, FullScreen };
    // Where a button lies (for the mouse and for tests).
    QRect buttonRect(Button b) const;

signals:
    void prevClicked();
    void playClicked();
    void nextClicked();
    void seekRequested(double fraction);
    void volumeRequested(double volume);
    void fullScreenClicked();
    void panelShownChanged(bool shown);
    void pictureDrawn();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QRect panelRect() const;
    QRect pictureRect() const;
    Button buttonAt(const QPoint& p) const;
    void setPanelShown(bool shown);
    void drawButton(QPainter& p, Button b, const QRect& r) const;

    PlayerPlayList settings_;
    QImage picture_;
    QString caption_;
    QColor background_ = Qt::black;
    bool playing_ = false, fullScreen_ = false, panelShown_ = false;
    qint64 position_ = 0, duration_ = 0;
    double volume_ = 0.7;
    Button hover_ = Button::None;
    QTimer hideTimer_;
};

} // namespace mipo::platform
