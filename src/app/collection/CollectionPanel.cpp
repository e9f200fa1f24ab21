// The open collection: item strip, album panel and the play timers.
#include "app/collection/CollectionPanel.h"

#include "app/collection/AuthorLink.h"
#include "app/library/LibraryArtwork.h"
#include "app/window/PressLabel.h"
#include "app/window/Skin.h"
#include "collections/MipReaders.h"
#include "platform/MessageBox.h"
#include "platform/RunFolder.h"
#include "platform/Trace.h"
#include "platform/Twips.h"

#include <QBuffer>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>

namespace mipo::app {

using platform::px;

namespace {

// The pixels the pictures of one collection may decode to in all: a
// thousand thumbnails of 128 x 128, or a few pictures of a screen's size.
constexpr qint64 PictureBudgetPixels = qint64(4096) * 4096;

} // namespace

CollectionPanel::CollectionPanel(QWidget* stripArea, QWidget* albumArea, QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("CollectionPanel"));
    buildStrip(stripArea);
    buildAlbumPanel(albumArea);

    for (QTimer* timer : {&TimerUp, &TimerDown})
        timer->setInterval(10);
    connect(&TimerUp, &QTimer::timeout, this, &CollectionPanel::TimerUp_Timer);
    connect(&TimerDown, &QTimer::timeout, this, &CollectionPanel::TimerDown_Timer);
    TimerLSHJ.setInterval(200);
    TimerLSHJ.setSingleShot(true);
    connect(&TimerLSHJ, &QTimer::timeout, this, &CollectionPanel::TimerLSHJ_Timer);
    TimerLX.setInterval(1000);
    connect(&TimerLX, &QTimer::timeout, this, &CollectionPanel::TimerLX_Timer);
}

void CollectionPanel::buildStrip(QWidget* area)
{
    picScrollList_ = new QWidget(area);
    picScrollList_->setObjectName(QStringLiteral("picScrollList"));
    picScrollList_->move(0, px(150));
    imgSelected_ = new QLabel(picScrollList_);
    imgSelected_->setObjectName(QStringLiteral("imgSelected"));
    imgSelected_->setPixmap(QPixmap::fromImage(LibraryArtwork::selectionFrame()));
    imgSelected_->resize(px(1725), px(1500));
    imgSelected_->hide();

    StripElement first;
    first.picScroll = new QWidget(picScrollList_);
    first.imgList = new PressLabel(first.picScroll);
    first.imgList->setScaledContents(true);
    first.imgList->setPixmap(QPixmap::fromImage(LibraryArtwork::placeholderThumbnail()));
    first.imgList->setCursor(Qt::PointingHandCursor);
    first.lblTitle = new PressLabel(QStringLiteral("zeviz"), first.picScroll);
    // Titles come from the collection file: markup in them is shown, not obeyed.
    first.lblTitle->setTextFormat(Qt::PlainText);
    first.lblTitle->setAlignment(Qt::AlignCenter);
    first.picScroll->hide();
    elements_.push_back(first);

    picUp_ = new PressLabel(picScrollList_);
    picUp_->setObjectName(QStringLiteral("picUp"));
    picUp_->setCursor(Qt::PointingHandCursor);
    picUp_->resize(px(strip_.design().arrowWidth), px(strip_.design().arrowHeight));
    picUp_->onClick = [this] { picUp_Click(); };
    picDown_ = new PressLabel(picScrollList_);
    picDown_->setObjectName(QStringLiteral("picDown"));
    picDown_->setCursor(Qt::PointingHandCursor);
    picDown_->resize(px(strip_.design().arrowWidth), px(strip_.design().arrowHeight));
    picDown_->onClick = [this] { picDown_Click(); };
}

void CollectionPanel::buildAlbumPanel(QWidget* center)
{
    auto* grid = new QGridLayout(center);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(8);
    auto caption = [&](const QString& text) {
        auto* label = new QLabel(text, center);
        label->setStyleSheet(QStringLiteral("color: #4d4d4d; font-weight: bold;"));
        label->hide();
        return label;
    };
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    lblZJMC_ = caption(QStringLiteral("专辑名称："));
    lblZZNC_ = caption(QStringLiteral("作者昵称："));
    lblZZWZ_ = caption(QStringLiteral("作者网址："));
    lblBQ_ = caption(QStringLiteral("网址标签："));
    lblZJJS_ = caption(QStringLiteral("专辑介绍："));
    qorZJMC_ = named(new QLabel(center), "qorZJMC");
    qorZZNC_ = named(new QLabel(center), "qorZZNC");
    qorURL_ = named(new PressLabel(center), "qorURL");
    qorURL_->setCursor(Qt::PointingHandCursor);
    qorURL_->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
    qorURL_->onClick = [this] { qorURL_Click(); };
    qorLabel_ = named(new QLabel(center), "qorLabel");
    // Every text of the album panel comes from the collection file.
    for (QLabel* label : {qorZJMC_, qorZZNC_, static_cast<QLabel*>(qorURL_), qorLabel_})
        label->setTextFormat(Qt::PlainText);
    qorZJJS_ = named(new QPlainTextEdit(center), "qorZJJS");
    qorZJJS_->setReadOnly(true);
    qorZJJS_->hide();
    qorZJJST_ = named(new QLabel(center), "qorZJJST");
    qorZJJST_->setFixedSize(200, 150);
    qorZJJST_->setScaledContents(true);
    qorZJJST_->hide();
    qorDJS_ = named(new QLabel(center), "qorDJS");
    qorDJS_->setStyleSheet(QStringLiteral("color: #c01c28; font-size: 16px; font-weight: bold;"));
    qorDJS_->hide();
    grid->addWidget(qorZJJST_, 0, 0, 5, 1, Qt::AlignTop);
    const std::pair<QLabel*, QLabel*> rows[] = {
        {lblZJMC_, qorZJMC_}, {lblZZNC_, qorZZNC_}, {lblZZWZ_, qorURL_}, {lblBQ_, qorLabel_}};
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(rows[r].first, r, 1, Qt::AlignTop);
        grid->addWidget(rows[r].second, r, 2, Qt::AlignTop);
    }
    grid->addWidget(qorDJS_, 4, 1, 1, 2, Qt::AlignTop);
    grid->addWidget(lblZJJS_, 5, 0, 1, 3);
    grid->addWidget(qorZJJS_, 6, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(6, 1);

    // The album picture's place shows the placeholder until a collection brings its own.
    qorZJJST_->setPixmap(QPixmap::fromImage(LibraryArtwork::placeholderThumbnail()));
}

// ---------------------------------------------------------------------------
// Opening a collection and continuous play

void CollectionPanel::openCollection(const QString& path, bool countdown)
{
    LoadMipInfo(path);
    // The highlight frame is the strip's own: a collection that did not open
    // has no element for it to stand on.
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblZJMC_, lblBQ_, lblZZNC_, lblZZWZ_, lblZJJS_, qorDJS_, qorZJJST_, qorZJJS_})
        w->show();
    // A collection that could not be opened has nothing to count down to.
    if (countdown && stripCollection_ == path) {
        playTimers_.startCountdown(path);
        TimerLX.start();
    } else {
        stopCountdown();
    }
}

void CollectionPanel::stopCountdown()
{
    TimerLX.stop();
    playTimers_.stopCountdown();
    qorDJS_->setText(playTimers_.countdownText());
}

void CollectionPanel::stepToElement(const PlayerReaction& step)
{
    imgList_Click(step.element);
    if (step.scrollUp)
        strip_.scrollUp(step.scrollItems);
    if (step.scrollDown)
        strip_.scrollDown(step.scrollItems);
    startStripTimers();
}

// ---------------------------------------------------------------------------
// Item strip

void CollectionPanel::qorListCSH(int n)
{
    TimerUp.stop();
    TimerDown.stop();
    strip_.qorListCSH(n);
    const StripElement first = elements_.front(); // a copy: the vector grows below
    while (static_cast<int>(elements_.size()) < strip_.count()) {
        // A new element starts as a copy of element 0's panel.
        StripElement el;
        el.picScroll = new QWidget(picScrollList_);
        el.imgList = new PressLabel(el.picScroll);
        el.imgList->setScaledContents(true);
        // Not element 0's picture: after a collection that is its author's avatar.
        el.imgList->setPixmap(QPixmap::fromImage(LibraryArtwork::placeholderThumbnail()));
        el.imgList->setCursor(first.imgList->cursor());
        el.lblTitle = new PressLabel(first.lblTitle->text(), el.picScroll);
        el.lblTitle->setTextFormat(Qt::PlainText);
        el.lblTitle->setFont(first.lblTitle->font());
        el.lblTitle->setAlignment(first.lblTitle->alignment());
        el.picScroll->hide();
        el.picScroll->stackUnder(picUp_);
        elements_.push_back(el);
    }
    for (int e = 0; e < strip_.count(); ++e) {
        StripElement& el = elements_[size_t(e)];
        el.imgList->onClick = [this, e] { imgList_Click(e); };
        el.lblTitle->onClick = [this, e] { lblTitle_Click(e); };
        el.lblTitle->setText(strip_.placeholderTitle(e));
    }
    placeStrip();
}

void CollectionPanel::clearList()
{
    TimerUp.stop();
    TimerDown.stop();
    // An item clicked just before belongs to the strip that goes now.
    TimerLSHJ.stop();
    playTimers_.cancelItem();
    stripCollection_.clear();
    strip_.clearList();
    while (elements_.size() > 1) {
        delete elements_.back().picScroll;
        elements_.pop_back();
    }
    placeStrip();
}

void CollectionPanel::setSelected(int qorSelect)
{
    strip_.setSelected(qorSelect);
    placeStrip();
}

void CollectionPanel::placeStrip()
{
    const ItemStrip& s = strip_;
    picScrollList_->resize(px(s.containerWidth()), px(s.containerHeight()));
    picUp_->move(px(s.arrowLeft()), px(s.upTop()));
    picDown_->move(px(s.arrowLeft()), px(s.downTop()));
    picUp_->setPixmap(QPixmap::fromImage(LibraryArtwork::arrow(true, s.upActive())));
    picDown_->setPixmap(QPixmap::fromImage(LibraryArtwork::arrow(false, s.downActive())));
    for (int e = 0; e < s.count(); ++e) {
        StripElement& el = elements_[size_t(e)];
        el.imgList->setGeometry(px(s.thumbLeft()), px(s.thumbTop()), px(s.design().thumbWidth), px(s.design().thumbHeight));
        el.lblTitle->setGeometry(0, px(s.titleTop()), px(s.design().thumbWidth), px(s.design().titleHeight));
        el.picScroll->setVisible(s.elementVisible(e));
    }
    imgSelected_->setVisible(s.frameVisible());
    imgSelected_->lower();
    picUp_->raise();
    picDown_->raise();
    moveStripPanels();
}

void CollectionPanel::moveStripPanels()
{
    const ItemStrip& s = strip_;
    for (int e = 0; e < s.count(); ++e)
        elements_[size_t(e)].picScroll->setGeometry(px(s.panelLeft()), px(s.panelTop(e)), px(s.panelWidth()),
                                                    px(s.panelHeight()));
    imgSelected_->move(px(s.frameLeft()), px(s.frameTop()));
}

void CollectionPanel::startStripTimers()
{
    placeStrip();
    // A request during a move may turn the column round or leave it where it
    // stands: the timer of the way it moves now runs, the other stops. A
    // running timer keeps its pace.
    const auto run = [](QTimer& timer, bool moving) {
        if (!moving)
            timer.stop();
        else if (!timer.isActive())
            timer.start();
    };
    run(TimerUp, strip_.timerUpEnabled());
    run(TimerDown, strip_.timerDownEnabled());
}

void CollectionPanel::picUp_Click()
{
    strip_.picUp_Click();
    startStripTimers();
}

void CollectionPanel::picDown_Click()
{
    strip_.picDown_Click();
    startStripTimers();
}

void CollectionPanel::TimerUp_Timer()
{
    strip_.TimerUp_Timer();
    moveStripPanels();
    if (!strip_.timerUpEnabled())
        TimerUp.stop();
}

void CollectionPanel::TimerDown_Timer()
{
    strip_.TimerDown_Timer();
    moveStripPanels();
    if (!strip_.timerDownEnabled())
        TimerDown.stop();
}

void CollectionPanel::imgList_Click(int Index)
{
    if (Index < 0 || Index >= strip_.count())
        return;
    TimerLX.stop();
    playTimers_.clickElement(Index);
    qorDJS_->setText(playTimers_.countdownText());

    strip_.select(Index);
    startStripTimers();

    if (Index != 0) {
        emit itemElementChosen();
        TimerLSHJ.start();
    } else {
        emit authorElementChosen();
        TimerLSHJ.stop();
    }
}

void CollectionPanel::lblTitle_Click(int Index)
{
    imgList_Click(Index);
}

// ---------------------------------------------------------------------------
// Collection play timers

void CollectionPanel::TimerLSHJ_Timer()
{
    TimerLSHJ.stop();
    if (const std::optional<int> item = playTimers_.TimerLSHJ_Timer())
        PlayMipItem(stripCollection_, *item);
}

void CollectionPanel::TimerLX_Timer()
{
    const CollectionPlayTimers::Tick tick = playTimers_.TimerLX_Timer();
    switch (tick) {
    case CollectionPlayTimers::Tick::Idle: TimerLX.stop(); break;
    case CollectionPlayTimers::Tick::Counted: break;
    case CollectionPlayTimers::Tick::Expired: TimerLX.stop(); break;
    }
    qorDJS_->setText(playTimers_.countdownText());
    if (tick == CollectionPlayTimers::Tick::Expired)
        emit countdownExpired(playTimers_.countdownPath());
}

// ---------------------------------------------------------------------------
// Collections on the panel

void CollectionPanel::LoadMipInfo(const QString& path)
{
    const collections::MipInfo info = collections::LoadMipInfo(path);
    clearList();
    qorListCSH(info.ok ? info.itemCount + 1 : 0);
    stripCollection_ = info.ok ? path : QString();
    if (!info.ok) {
        platform::trace(QStringLiteral("collection not played: %1: %2").arg(path, info.cause));
        // A file that is no collection shows an empty panel, not the last collection's.
        for (QLabel* label : {qorZJMC_, qorZZNC_, static_cast<QLabel*>(qorURL_), qorLabel_})
            label->clear();
        qorZJJS_->setPlainText(info.message);
        qorZJJST_->clear();
        return;
    }
    // A collection without an avatar or album picture shows the placeholders,
    // not the pictures of the collection opened before it.
    // Pictures are shown from their bytes; nothing else needs them as files.
    // A few kilobytes of a picture file can stand for an image of hundreds of
    // megabytes: each is measured from its header first, none beyond a
    // budget of pixels for the whole collection is decoded, and each is kept
    // at the size it is shown at.
    qint64 pixelBudget = PictureBudgetPixels;
    auto picture = [&pixelBudget](const QByteArray& bytes, QSize shown) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        const qint64 pixels = qint64(size.width()) * size.height();
        if (size.isEmpty() || pixels > pixelBudget)
            return QPixmap();
        pixelBudget -= pixels;
        if (size.width() > shown.width() || size.height() > shown.height())
            reader.setScaledSize(size.scaled(shown, Qt::KeepAspectRatio));
        return QPixmap::fromImage(reader.read());
    };
    const QSize thumbnail(px(strip_.design().thumbWidth), px(strip_.design().thumbHeight));
    const QPixmap placeholder = QPixmap::fromImage(LibraryArtwork::placeholderThumbnail());
    // A picture that cannot be shown leaves the placeholder in its place.
    auto show = [&](QLabel* label, const QByteArray& bytes, QSize shown) {
        const QPixmap pixmap = bytes.isEmpty() ? QPixmap() : picture(bytes, shown);
        label->setPixmap(pixmap.isNull() ? placeholder : pixmap);
    };
    show(elements_[0].imgList, info.avatar, thumbnail);
    show(qorZJJST_, info.albumPicture, qorZJJST_->size());
    for (int k = 0; k < static_cast<int>(info.items.size()) && k + 1 < static_cast<int>(elements_.size()); ++k)
        show(elements_[size_t(k + 1)].imgList, info.items[size_t(k)].thumbnail, thumbnail);
    if (!info.hasAlbumText) {
        // The panel must not go on naming the collection opened before.
        for (QLabel* label : {qorZJMC_, qorZZNC_, static_cast<QLabel*>(qorURL_), qorLabel_})
            label->clear();
        qorZJJS_->clear();
        return;
    }
    qorZJMC_->setText(info.albumName);
    qorZZNC_->setText(info.authorNickname);
    elements_[0].lblTitle->setText(info.authorNickname);
    qorURL_->setText(info.authorUrl);
    qorLabel_->setText(info.urlLabel);
    qorZJJS_->setPlainText(info.introduction);
    for (int k = 0; k < static_cast<int>(info.items.size()) && k + 1 < static_cast<int>(elements_.size()); ++k)
        if (info.items[size_t(k)].hasTitle)
            elements_[size_t(k + 1)].lblTitle->setText(info.items[size_t(k)].title);
}

void CollectionPanel::PlayMipItem(const QString& path, int itemNumber)
{
    const collections::MipItemPlay play = collections::PlayMipItem(path, itemNumber, itemCache_, platform::RunFolder::current());
    if (play.hasIntroduction)
        emit itemIntroduction(play.introduction);
    if (play.status == collections::MipItemPlay::Status::Ready) {
        emit playFile(play.extractedFile);
        return;
    }
    platform::trace(QStringLiteral("collection item not played: %1 #%2: %3").arg(path, QString::number(itemNumber), play.cause));
    emit itemNotPlayed();
    // A damaged or changed collection must not just leave the player blank.
    // Its file's own refusal looks as it does wherever a collection is
    // opened, and so does an item that a cut has left out of it.
    using Status = collections::MipItemPlay::Status;
    const bool broken = play.status == Status::Damaged || play.status == Status::Incomplete;
    if (!play.message.isEmpty())
        platform::msgBox(this, play.message, platform::MsgButtons::Ok,
                         broken ? platform::MsgIcon::Critical : platform::MsgIcon::None);
}

void CollectionPanel::qorURL_Click()
{
    AuthorLink::open(qorURL_->text());
}

} // namespace mipo::app
