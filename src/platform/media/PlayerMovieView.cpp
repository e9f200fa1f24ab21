/*
 * Draws the player area: a background colour, then either the current picture scaled by the play
 * list's scale mode or the caption text, and a rounded control panel along the bottom. The panel
 * holds prev, play, next and full-screen buttons, a seek bar, a time readout and a volume bar. The
 * owning control pushes state in through the setters, each of which schedules a repaint; the view
 * only turns mouse presses into signals and never changes playback itself. With a floating panel,
 * mouse movement shows the panel and a single-shot timer hides it again; otherwise the panel stays
 * shown. All button geometry comes from panelRect, so hit testing and painting always agree.
 */
#include "platform/media/PlayerMovieView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace mipo::platform {

namespace {
constexpr int PanelHeight = 34;
constexpr int PanelMargin = 8;
constexpr int HideAfterMs = 2500;

QString clock(qint64 ms)
{
    // Minutes are not wrapped into hours: 125000 ms gives "02:05", 3725000 ms gives "62:05", and a
    // negative time gives "00:00".
    const qint64 s = qMax<qint64>(0, ms / 1000);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

PlayerMovieView::PlayerMovieView(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    // paintEvent fills the whole rect with the background first, so Qt need not erase it
    // beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(HideAfterMs);
    connect(&hideTimer_, &QTimer::timeout, this, [this] {
        // The timer is not restarted here, so a panel left under a resting cursor stays up until
        // the next mouse move or click starts the countdown again.
        if (settings_.floatingPanel && !panelRect().contains(mapFromGlobal(QCursor::pos())))
            setPanelShown(false);
    });
}

void PlayerMovieView::setSettings(const PlayerPlayList& list)
{
    settings_ = list;
    volume_ = list.volume;
    // A fixed panel is forced visible here without emitting panelShownChanged.
    if (!settings_.floatingPanel)
        panelShown_ = true;
    update();
}

void PlayerMovieView::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void PlayerMovieView::clearPicture()
{
    picture_ = QImage();
    update();
}

void PlayerMovieView::setCaption(const QString& text)
{
    caption_ = text;
    update();
}
void PlayerMovieView::setPlaying(bool playing)
{
    playing_ = playing;
    update();
}
void PlayerMovieView::setVolume(double volume)
{
    volume_ = volume;
    update();
}
void PlayerMovieView::setFullScreen(bool on)
{
    fullScreen_ = on;
    update();
}
void PlayerMovieView::setBackground(const QColor& colour)
{
    background_ = colour;
    update();
}

void PlayerMovieView::setPosition(qint64 ms, qint64 durationMs)
{
    position_ = ms;
    duration_ = durationMs;
    // The new values are stored even while the panel is hidden; only the panel area is repainted,
    // and only when it is shown.
    if (panelShown_)
        update(panelRect());
}

QRect PlayerMovieView::panelRect() const
{
    const int w = qMax(0, width() - 2 * PanelMargin);
    // For example, a 400x300 view gives a panel at (8, 258), 384 wide and 34 high.
    return {PanelMargin, height() - PanelHeight - PanelMargin, w, PanelHeight};
}

QRect PlayerMovieView::pictureRect() const
{
    QRect area = rect();
    if (!settings_.floatingPanel)
        area.setBottom(panelRect().top() - PanelMargin);
    if (picture_.isNull() || area.isEmpty())
        return area;
    const QSize pic = picture_.size();
    switch (settings_.scaleMode) {
    case PlayerPlayList::Scale::ExactFit: return area;
    case PlayerPlayList::Scale::NoScale: {
        QRect r(QPoint(), pic);
        r.moveCenter(area.center());
        return r;
    }
    case PlayerPlayList::Scale::NoBorder:
    case PlayerPlayList::Scale::ShowAll: {
        // An 800x600 picture in a 400x250 area becomes 333x250 with ShowAll, which fits inside.
        // With NoBorder it becomes 400x300, which covers the area and is clipped by the widget's
        // edges.
        const QSize s = pic.scaled(area.size(),
                                   settings_.scaleMode == PlayerPlayList::Scale::ShowAll ? Qt::KeepAspectRatio
                                                                                         : Qt::KeepAspectRatioByExpanding);
        QRect r(QPoint(), s);
        r.moveCenter(area.center());
        return r;
    }
    }
    return area;
}

QRect PlayerMovieView::buttonRect(Button b) const
{
    const QRect p = panelRect();
    // Buttons are 26-pixel squares, 4 pixels below the panel's top. In the 384-wide panel above,
    // Prev sits at x 14, Play at 44, Next at 74, FullScreen at 359 and Volume at 291.
    const int s = PanelHeight - 8, y = p.top() + 4;
    const int volumeWidth = 60, timeWidth = 90;
    switch (b) {
    case Button::Prev: return {p.left() + 6, y, s, s};
    case Button::Play: return {p.left() + 6 + s + 4, y, s, s};
    case Button::Next: return {p.left() + 6 + 2 * (s + 4), y, s, s};
    case Button::FullScreen: return {p.right() - 6 - s, y, s, s};
    case Button::Volume: return {p.right() - 6 - s - 8 - volumeWidth, y + s / 2 - 5, volumeWidth, 10};
    case Button::Seek: {
        const int left = p.left() + 6 + 3 * (s + 4) + 6;
        // The seek bar fills the space between Next and the 90-pixel time readout, which sits left
        // of the volume bar. In the example panel it runs from 110 to 192.
        const int right = p.right() - 6 - s - 8 - volumeWidth - 8 - timeWidth;
        // In a narrow view the width clamps to 0; the click fraction and the bar drawing both
        // treat that as empty.
        return {left, y + s / 2 - 4, qMax(0, right - left), 8};
    }
    case Button::None: break;
    }
    return {};
}

PlayerMovieView::Button PlayerMovieView::buttonAt(const QPoint& pt) const
{
    // A hidden panel has no buttons, so a press there falls to None and only brings the panel up.
    if (!panelShown_ || !panelRect().contains(pt))
        return Button::None;
    for (Button b : {Button::Prev, Button::Play, Button::Next, Button::FullScreen})
        if (buttonRect(b).contains(pt))
            return b;
    // The bars take a little slack above and below.
    for (Button b : {Button::Seek, Button::Volume})
        if (buttonRect(b).adjusted(0, -6, 0, 6).contains(pt))
            return b;
    return Button::None;
}

void PlayerMovieView::setPanelShown(bool shown)
{
    if (!settings_.floatingPanel)
        shown = true;
    // The signal fires only on a real change, and never for a fixed panel.
    if (panelShown_ == shown)
        return;
    panelShown_ = shown;
    update();
    emit panelShownChanged(shown);
}

void PlayerMovieView::showPanel()
{
    setPanelShown(true);
    hideTimer_.start();
}

void PlayerMovieView::mouseMoveEvent(QMouseEvent* e)
{
    showPanel();
    const Button b = buttonAt(e->position().toPoint());
    if (b != hover_) {
        hover_ = b;
        update(panelRect());
    }
}

void PlayerMovieView::leaveEvent(QEvent*)
{
    hover_ = Button::None;
    update();
}

void PlayerMovieView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pt = e->position().toPoint();
    const Button b = buttonAt(pt);
    auto fraction = [&](Button bar) {
        const QRect r = buttonRect(bar);
        // A click at x 151 on the example seek bar (left 110, width 83) gives 41/83, about 0.49.
        // Clicks in the slack beyond the bar's ends clamp to 0 or 1.
        return r.width() > 0 ? qBound(0.0, double(pt.x() - r.left()) / r.width(), 1.0) : 0.0;
    };
    switch (b) {
    case Button::Prev: emit prevClicked(); break;
    case Button::Play: emit playClicked(); break;
    case Button::Next: emit nextClicked(); break;
    case Button::FullScreen: emit fullScreenClicked(); break;
    case Button::Seek: emit seekRequested(fraction(Button::Seek)); break;
    case Button::Volume: emit volumeRequested(fraction(Button::Volume)); break;
    case Button::None: showPanel(); break;
    }
}

void PlayerMovieView::drawButton(QPainter& p, Button b, const QRect& r) const
{
    p.setPen(Qt::NoPen);
    p.setBrush(hover_ == b ? settings_.glowColor : settings_.buttonColor);
    // The glyph is inset 6 pixels on each side, so a 26-pixel button draws a 14-pixel glyph.
    const QRectF g = QRectF(r).adjusted(6, 6, -6, -6);
    QPainterPath path;
    switch (b) {
    case Button::Play:
        // While playing, the button shows two pause bars, each a third of the glyph's width.
        if (playing_) {
            p.drawRect(QRectF(g.left(), g.top(), g.width() / 3, g.height()));
            p.drawRect(QRectF(g.right() - g.width() / 3, g.top(), g.width() / 3, g.height()));
            return;
        }
        path.moveTo(g.topLeft());
        path.lineTo(g.right(), g.center().y());
        path.lineTo(g.bottomLeft());
        break;
    case Button::Next:
        path.moveTo(g.topLeft());
        path.lineTo(g.right() - 3, g.center().y());
        path.lineTo(g.bottomLeft());
        p.drawRect(QRectF(g.right() - 2, g.top(), 2, g.height()));
        break;
    case Button::Prev:
        path.moveTo(g.topRight());
        path.lineTo(g.left() + 3, g.center().y());
        path.lineTo(g.bottomRight());
        p.drawRect(QRectF(g.left(), g.top(), 2, g.height()));
        break;
    case Button::FullScreen: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(hover_ == b ? settings_.glowColor : settings_.buttonColor, 2));
        // In full-screen state the outline shrinks by 3 pixels on each side.
        const QRectF in = fullScreen_ ? g.adjusted(3, 3, -3, -3) : g;
        p.drawRect(in);
        return;
    }
    // The seek and volume bars are drawn by paintEvent, not here.
    default: return;
    }
    p.drawPath(path);
}

void PlayerMovieView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), background_);
    const bool drewPicture = !picture_.isNull();
    if (drewPicture) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(pictureRect(), picture_);
    } else if (!caption_.isEmpty()) {
        p.setPen(QColor(0xDD, 0xDD, 0xDD));
        // The caption shows only when there is no picture, kept clear of the panel's strip at the
        // bottom.
        p.drawText(rect().adjusted(10, 10, -10, -PanelHeight - 20), Qt::AlignCenter | Qt::TextWordWrap, caption_);
    }
    // The panel is skipped in a view no taller than the panel itself.
    if (panelShown_ && width() > 0 && height() > PanelHeight) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor back = settings_.panelColor;
        back.setAlphaF(float(settings_.panelAlpha));
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawRoundedRect(panelRect(), 6, 6);
        for (Button b : {Button::Prev, Button::Play, Button::Next, Button::FullScreen})
            drawButton(p, b, buttonRect(b));
        auto bar = [&](Button b, double fraction) {
            const QRect r = buttonRect(b);
            if (r.width() <= 0)
                return;
            QColor groove = settings_.buttonColor;
            groove.setAlphaF(0.35f);
            p.setBrush(groove);
            p.drawRoundedRect(r, 3, 3);
            p.setBrush(hover_ == b ? settings_.glowColor : settings_.buttonColor);
            p.drawRoundedRect(QRect(r.left(), r.top(), int(r.width() * qBound(0.0, fraction, 1.0)), r.height()), 3, 3);
        };
        // Until the duration is known (zero), the seek bar stays empty.
        bar(Button::Seek, duration_ > 0 ? double(position_) / double(duration_) : 0.0);
        bar(Button::Volume, volume_);
        const QRect seek = buttonRect(Button::Seek);
        p.setPen(settings_.buttonColor);
        p.drawText(QRect(seek.right() + 8, panelRect().top(), 90, PanelHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   clock(position_) + QStringLiteral(" / ") + clock(duration_));
    }
    // Painting is finished before pictureDrawn goes out, so a picture is reported only once it has
    // actually been painted.
    p.end();
    if (drewPicture)
        emit pictureDrawn();
}

} // namespace mipo::platform
