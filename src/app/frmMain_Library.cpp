// Offline library, item strip and collection playing.
#include "app/AuthorLink.h"
#include "app/ContinuousPlay.h"
#include "app/LibraryArtwork.h"
#include "app/LibraryList.h"
#include "app/LibraryParts.h"
#include "app/LoadList.h"
#include "app/frmMain.h"
#include "collections/MipReaders.h"
#include "controls/pcsListBox.h"
#include "platform/AppPaths.h"
#include "platform/MessageBox.h"
#include "platform/gui/FileDialogs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>

namespace mipo::app {

using platform::MsgButtons;
using platform::MsgDefault;
using platform::MsgIcon;
using platform::MsgResult;
using platform::msgBox;

namespace {

// Layout values in this file are given in twips and turned into pixels by integer division by this
// constant, so 15 twips make one pixel.
constexpr int kTwipsPerPixel = 15;

// Integer division truncates toward zero: px(975) is 65, px(1725) is 115 and px(20) is 1, so any
// remainder below 15 twips is lost.
int px(int twips)
{
    return twips / kTwipsPerPixel;
}

// Each of the four values is converted on its own, so twipsRect(180, 30, 975, 375) gives QRect(12,
// 2, 65, 25).
QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// Page name that every load-list command and the missing-file removal pass to ShowPage when they
// finish.
const QString kOfflinePage = QStringLiteral("脱机小游戏");

// A missing check box counts as unchecked, so optional play-mode boxes can be read without a null
// test at each call.
bool isChecked(const QCheckBox* box)
{
    return box && box->isChecked();
}

// The load list in the download folder the settings name; none without one.
std::optional<LoadList> loadListOf(const AppSettings& settings)
{
    // The download setting is resolved against the program folder; a result that is blank after
    // trimming yields no load list, and callers then return without touching any file.
    const QString download = LibraryScanner::resolveFolder(settings.folderText(FolderSettings::XZML),
                                                           platform::AppPaths::programFolder());
    if (download.trimmed().isEmpty())
        return std::nullopt;
    return LoadList::inFolder(download);
}

} // namespace

// Only a left press on a label with a handler set is consumed; other buttons, or a label whose
// onClick is empty, go on to QLabel's own handling.
void PressLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onClick)
        onClick();
    else
        QLabel::mousePressEvent(event);
}

// Defined here, where LibraryParts is a complete type, so frmMain's owning pointer can be declared
// without the full definition.
void frmMain::LibraryPartsDeleter::operator()(LibraryParts* parts) const
{
    delete parts;
}

// ---------------------------------------------------------------------------
// Set-up

void frmMain::setupLibraryPanel()
{
    // Both setup methods create the shared parts on demand, so either may run first; the second
    // one finds library_ set and fills the same object.
    if (!library_)
        library_.reset(new LibraryParts);
    LibraryParts& lib = *library_;
    // Without the left panel the buttons and list are placed on the window itself.
    QWidget* left = picTJXYX_Left ? picTJXYX_Left : this;

    // Each command is a button with a separate caption label drawn over it; both start disabled,
    // and the label sits 120 twips (8 px) right of the button's left edge and 120 twips from the
    // panel's top.
    auto makeButton = [&](QPushButton*& button, QLabel*& label, const QString& caption, int left_, int labelWidth,
                          void (frmMain::*handler)()) {
        button = new QPushButton(left);
        button->setGeometry(twipsRect(left_, 30, 975, 375));
        button->setEnabled(false);
        label = new QLabel(caption, left);
        label->setGeometry(twipsRect(left_ + 120, 120, labelWidth, 240));
        label->setAlignment(Qt::AlignCenter);
        // The caption lies over its button and leaves every click to it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setEnabled(false);
        connect(button, &QPushButton::clicked, this, handler);
    };
    // The load button starts at 180 twips (12 px) and the remove button at 1470 twips (98 px);
    // both are 975 twips (65 px) wide.
    makeButton(lib.cmdLoadmip, lib.lblLoadmip, QStringLiteral("加载文件"), 180, 750, &frmMain::cmdLoadmip_Click);
    makeButton(lib.cmdDelete, lib.lblDelete, QStringLiteral("移除文件"), 1470, 765, &frmMain::cmdDelete_Click);
    // Loading files is always possible; removing waits for a load-list row.
    lib.cmdLoadmip->setEnabled(true);
    lib.lblLoadmip->setEnabled(true);

    lib.Picasa = new controls::pcsListBox(left);
    lib.Picasa->setObjectName(QStringLiteral("Picasa"));
    // 115, 465, 2400 and 6120 twips become a 160 by 408 pixel list at (7, 31).
    lib.Picasa->setGeometry(twipsRect(115, 465, 2400, 6120));
    // The library keeps the list's defaults but for a white background and 9-point Song fonts.
    lib.Picasa->setBackColor(0xFFFFFF);
    // setFamilies lists fallbacks in order, so the later names are used only when the earlier font
    // is not installed.
    auto song = [](bool bold) {
        QFont font;
        font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC")});
        font.setPointSize(9);
        font.setBold(bold);
        return controls::makeFont(font);
    };
    lib.Picasa->setHeaderFont(song(true));
    lib.Picasa->setHeaderExpandFont(song(true));
    lib.Picasa->setItemFont(song(false));
    lib.Picasa->setItemSelFont(song(false));
    connect(lib.Picasa, &controls::pcsListBox::ItemClick, this, &frmMain::Picasa_ItemClick);
    connect(lib.Picasa, &controls::pcsListBox::ItemMove, this, &frmMain::Picasa_ItemMove);
    connect(lib.Picasa, &controls::pcsListBox::HeaderClick, this, &frmMain::Picasa_HeaderClick);
    connect(lib.Picasa, &controls::pcsListBox::HeaderMove, this, &frmMain::Picasa_HeaderMove);

    // An FSCommand that asks for a library entry is not acted on inside the player's event: it is
    // stored and picked up 100 ms later by the single-shot TimerPlay_Timer.
    lib.TimerPlay.setInterval(100);
    lib.TimerPlay.setSingleShot(true);
    connect(&lib.TimerPlay, &QTimer::timeout, this, &frmMain::TimerPlay_Timer);
}

void frmMain::setupCollectionPanel()
{
    if (!library_)
        library_.reset(new LibraryParts);
    LibraryParts& lib = *library_;
    const ItemStrip& strip = lib.strip;

    // The strip in the right panel.
    QWidget* right = picTJXYX_Right ? picTJXYX_Right : this;
    // picScrollList holds the selection frame, every element panel and both arrows; placeStrip
    // sizes it and its children, and moveStripPanels only moves them.
    lib.picScrollList = new QWidget(right);
    lib.picScrollList->setObjectName(QStringLiteral("picScrollList"));
    lib.picScrollList->move(0, px(150));
    lib.imgSelected = new QLabel(lib.picScrollList);
    // The frame is 1725 by 1500 twips, which is 115 by 100 pixels.
    lib.imgSelected->setPixmap(QPixmap::fromImage(LibraryArtwork::selectionFrame()));
    lib.imgSelected->resize(px(1725), px(1500));
    lib.imgSelected->hide();

    // Element 0 is made here and is never deleted: clearList trims the elements back to it,
    // qorListCSH builds new elements from its settings, and LoadMipInfo puts the collection's
    // avatar and author nickname into it.
    StripElement first;
    first.picScroll = new QWidget(lib.picScrollList);
    first.imgList = new PressLabel(first.picScroll);
    first.imgList->setScaledContents(true);
    first.imgList->setPixmap(QPixmap::fromImage(LibraryArtwork::placeholderThumbnail()));
    first.imgList->setCursor(Qt::PointingHandCursor);
    first.lblTitle = new PressLabel(QStringLiteral("zeviz"), first.picScroll);
    first.lblTitle->setAlignment(Qt::AlignCenter);
    first.picScroll->hide();
    lib.elements.push_back(first);

    lib.picUp = new PressLabel(lib.picScrollList);
    lib.picUp->setCursor(Qt::PointingHandCursor);
    // Both arrows take their size from the strip's design values, converted from twips.
    lib.picUp->resize(px(strip.design().arrowWidth), px(strip.design().arrowHeight));
    lib.picUp->onClick = [this] { picUp_Click(); };
    lib.picDown = new PressLabel(lib.picScrollList);
    lib.picDown->setCursor(Qt::PointingHandCursor);
    lib.picDown->resize(px(strip.design().arrowWidth), px(strip.design().arrowHeight));
    lib.picDown->onClick = [this] { picDown_Click(); };

    // The scroll timers tick every 10 ms while the strip slides; TimerLSHJ waits 200 ms once after
    // an item click, and TimerLX repeats each second for the countdown.
    for (QTimer* timer : {&lib.TimerUp, &lib.TimerDown})
        timer->setInterval(10);
    connect(&lib.TimerUp, &QTimer::timeout, this, &frmMain::TimerUp_Timer);
    connect(&lib.TimerDown, &QTimer::timeout, this, &frmMain::TimerDown_Timer);
    lib.TimerLSHJ.setInterval(200);
    lib.TimerLSHJ.setSingleShot(true);
    connect(&lib.TimerLSHJ, &QTimer::timeout, this, &frmMain::TimerLSHJ_Timer);
    lib.TimerLX.setInterval(1000);
    connect(&lib.TimerLX, &QTimer::timeout, this, &frmMain::TimerLX_Timer);

    // The album panel.
    QWidget* center = picTJXYX_Center ? picTJXYX_Center : this;
    // Column 0 holds the album picture over rows 0 to 4, columns 1 and 2 pair captions with values
    // in rows 0 to 3, row 4 holds the countdown, and rows 5 and 6 span all three columns; column 2
    // and row 6 take the spare room.
    auto* grid = new QGridLayout(center);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(8);
    auto caption = [&](const QString& text) {
        auto* label = new QLabel(text, center);
        label->setStyleSheet(QStringLiteral("color: #4d4d4d; font-weight: bold;"));
        // The captions stay hidden until lstMipPath_Click opens a collection and shows them.
        label->hide();
        return label;
    };
    lib.lblZJMC = caption(QStringLiteral("专辑名称："));
    lib.lblZZNC = caption(QStringLiteral("作者昵称："));
    lib.lblZZWZ = caption(QStringLiteral("作者网址："));
    lib.lblBQ = caption(QStringLiteral("网址标签："));
    lib.lblZJJS = caption(QStringLiteral("专辑介绍："));
    lib.qorZJMC = new QLabel(center);
    lib.qorZZNC = new QLabel(center);
    lib.qorURL = new PressLabel(center);
    lib.qorURL->setCursor(Qt::PointingHandCursor);
    lib.qorURL->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
    lib.qorURL->onClick = [this] { qorURL_Click(); };
    lib.qorLabel = new QLabel(center);
    lib.qorZJJS = new QPlainTextEdit(center);
    lib.qorZJJS->setReadOnly(true);
    lib.qorZJJS->hide();
    lib.qorZJJST = new QLabel(center);
    // The fixed 200 by 150 size with scaled contents squeezes any album picture to that shape.
    lib.qorZJJST->setFixedSize(200, 150);
    lib.qorZJJST->setScaledContents(true);
    lib.qorZJJST->hide();
    lib.qorDJS = new QLabel(center);
    lib.qorDJS->setStyleSheet(QStringLiteral("color: #c01c28; font-size: 16px; font-weight: bold;"));
    lib.qorDJS->hide();
    grid->addWidget(lib.qorZJJST, 0, 0, 5, 1, Qt::AlignTop);
    const std::pair<QLabel*, QLabel*> rows[] = {
        {lib.lblZJMC, lib.qorZJMC}, {lib.lblZZNC, lib.qorZZNC}, {lib.lblZZWZ, lib.qorURL}, {lib.lblBQ, lib.qorLabel}};
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(rows[r].first, r, 1, Qt::AlignTop);
        grid->addWidget(rows[r].second, r, 2, Qt::AlignTop);
    }
    grid->addWidget(lib.qorDJS, 4, 1, 1, 2, Qt::AlignTop);
    grid->addWidget(lib.lblZJJS, 5, 0, 1, 3);
    grid->addWidget(lib.qorZJJS, 6, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(6, 1);

    // The played item's introduction: a caption over the top of the player
    // that goes away by itself or at a click.
    QWidget* base = dragPicBase ? dragPicBase : this;
    lib.qorDSJS = new PressLabel(base);
    lib.qorDSJS->setObjectName(QStringLiteral("qorDSJS"));
    lib.qorDSJS->setWordWrap(true);
    lib.qorDSJS->setMargin(6);
    lib.qorDSJS->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lib.qorDSJS->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 170); color: #ffffff;"));
    lib.qorDSJS->hide();
    // A click hides the caption at once; otherwise introTimer hides it after 8 seconds.
    lib.qorDSJS->onClick = [&lib] { lib.qorDSJS->hide(); };
    lib.introTimer.setInterval(8000);
    lib.introTimer.setSingleShot(true);
    connect(&lib.introTimer, &QTimer::timeout, lib.qorDSJS, &QWidget::hide);

    // The library's play modes join the player's in the band under the player,
    // after its buttons: the strip fills the right panel to its foot.
    if (picSJJ) {
        int row = 0;
        // Each box takes half the band's height and sits 96 px in from its right edge; in a 40 px
        // band the rows lie at y 2 and 22, each 18 px high.
        const int rowHeight = picSJJ->height() / 2;
        for (QCheckBox* box : {chkLBLX, chkLBXF}) {
            // A missing box does not advance the row, so the next box takes its place.
            if (!box)
                continue;
            box->setParent(picSJJ);
            box->setGeometry(picSJJ->width() - 96, row++ * rowHeight + 2, 94, rowHeight - 2);
            box->setStyleSheet(QStringLiteral("color: #e8f5e9;"));
            box->show();
        }
    }

    // The album picture's place shows the placeholder until a collection brings its own.
    lib.qorZJJST->setPixmap(QPixmap::fromImage(LibraryArtwork::placeholderThumbnail()));
}

// ---------------------------------------------------------------------------
// Library build

void frmMain::rebuildLibrary()
{
    // library_ and the list are dereferenced without a check, so setupLibraryPanel must have run
    // before this.
    LibraryParts& lib = *library_;
    controls::pcsListBox& list = *lib.Picasa;
    // The scanner is given the program folder, the download and custom folder settings and the
    // start file, and builds the whole model from them.
    LibrarySources sources;
    sources.programFolder = platform::AppPaths::programFolder();
    sources.downloadSetting = settings_.folderText(FolderSettings::XZML);
    sources.customSetting = settings_.folderText(FolderSettings::ZDONE);
    sources.startFile = startFile;
    lib.model = LibraryScanner::build(sources);
    LibraryList::fill(list, lib.model);

    // rebuild returns the new position of the entry chosen before, or a negative value when there
    // is none; lstMipPathIndex is reset so a stale position from the old model is never used.
    const int restored = lib.selection.rebuild(lib.model);
    lib.lstMipPathIndex = -1;
    syncSelectionState();
    if (picTJXYX)
        picTJXYX->raise();
    // Restoring goes through selectLibraryPosition and so through lstMipPath_Click, which opens
    // the entry again just as a click on it would.
    if (restored >= 0) {
        selectLibraryPosition(restored);
        // QList::value gives a default RowAddress when the position is out of range, instead of
        // reading past the end.
        const RowAddress row = lib.selection.qorLstAry.value(restored);
        list.setItemSelected(row.header, row.row, true);
    }
    list.RedrawAll();
}

QStringList frmMain::libraryPaths() const
{
    return library_->selection.lstMip;
}

// QStringList::contains compares case-sensitively by default, so paths that differ only in letter
// case count as different.
bool frmMain::qorPathExsit(const QString& sourcePath, const QStringList& qorList)
{
    return qorList.contains(sourcePath);
}

// Copies the selection's playing index, chosen position and text into frmMain's own fields; each
// method that changes the selection calls this afterwards so those fields stay current.
void frmMain::syncSelectionState()
{
    const LibrarySelection& sel = library_->selection;
    PlayingIndex = sel.PlayingIndex;
    qorLstSel = sel.qorLstSel;
    qorLstStr = sel.qorLstStr;
}

// ---------------------------------------------------------------------------
// The list's events

void frmMain::Picasa_ItemClick(qint32 Relative, qint32 Index)
{
    LibraryParts& lib = *library_;
    // The remove command is enabled only for rows under header 0 when the model has a load-list
    // group, the same test cmdDelete_Click makes.
    const bool loadListRow = Relative == 0 && lib.model.hasLoadListGroup();
    lib.cmdDelete->setEnabled(loadListRow);
    lib.lblDelete->setEnabled(loadListRow);

    // find maps the clicked header and row to a library position, negative for rows that name no
    // entry.
    const int k = lib.selection.find({Relative, Index});
    if (k >= 0) {
        const QString path = lib.selection.lstMip[k];
        // Only an existing file is chosen; a path that is gone leads to the removal offer instead.
        if (QFileInfo(path).isFile()) {
            selectLibraryPosition(k);
        } else {
            // The offer rebuilds the list: let the list finish with this mouse press first,
            // and make sure the row still names the same entry by then.
            QTimer::singleShot(0, this, [this, Relative, Index, path] {
                // The row is looked up again when the deferred call runs, and the offer is made
                // only if it still names the same path.
                const int now = library_->selection.find({Relative, Index});
                if (now >= 0 && library_->selection.lstMip[now] == path)
                    RemoveMissingItem(Relative, Index);
            });
        }
    }
    lib.Picasa->RedrawAll();
    // Focus goes back to skey after every click on the list.
    if (skey)
        skey->setFocus();
}

void frmMain::Picasa_ItemMove(qint32 Relative, qint32 Index)
{
    // The tooltip shows the data of the row under the mouse.
    library_->Picasa->setNToolTipText(library_->Picasa->ItemData(Relative, Index));
}

void frmMain::Picasa_HeaderMove(qint32 Index)
{
    library_->Picasa->setNToolTipText(library_->Picasa->HeadText(Index));
}

void frmMain::Picasa_HeaderClick(qint32)
{
    if (skey)
        skey->setFocus();
}

// ---------------------------------------------------------------------------
// Choosing and playing

void frmMain::selectLibraryPosition(int p)
{
    LibraryParts& lib = *library_;
    // Positions outside the selection are stored as -1 before lstMipPath_Click reads
    // lstMipPathIndex.
    lib.lstMipPathIndex = lib.selection.isPosition(p) ? p : -1;
    lstMipPath_Click();
}

void frmMain::showAlbumPanel(bool album)
{
    // The player base and the album panel are shown alternately: an album view hides the player.
    if (dragPicBase)
        dragPicBase->setVisible(!album);
    if (picTJXYX_Center)
        picTJXYX_Center->setVisible(album);
}

void frmMain::lstMipPath_Click()
{
    LibraryParts& lib = *library_;
    const int p = lib.lstMipPathIndex;
    // When choose refuses the position, nothing else happens.
    if (!lib.selection.choose(p))
        return;
    // Any countdown left from the entry chosen before stops before the new entry opens.
    lib.TimerLX.stop();
    lib.playTimers.stopCountdown();
    qorListIndex = p;

    const RowAddress row = lib.selection.qorLstAry.value(p);
    lib.Picasa->setItemSelected(row.header, row.row, true);
    lib.Picasa->RedrawAll();

    const QString path = lib.selection.lstMip[p];
    // The type is the last four characters in lower case, so "a.MIP" gives ".mip"; any other
    // ending opens nothing, and the selection is still copied back at the end.
    const QString type = path.right(4).toLower();
    if (type == QLatin1String(".mip")) {
        lib.selection.setPlaying(p);
        // The strip and album fields are filled before their captions are shown.
        LoadMipInfo(path);
        for (QWidget* w : std::initializer_list<QWidget*>{lib.lblZJMC, lib.lblBQ, lib.lblZZNC, lib.lblZZWZ, lib.lblZJJS,
                                                          lib.qorDJS, lib.qorZJJST, lib.qorZJJS, lib.imgSelected})
            w->show();
        removeFlashPlayer();
        showItemIntroduction(QString());
        showAlbumPanel(true);
        // With continuous library play checked, the countdown for this collection starts and
        // TimerLX counts it down each second.
        if (isChecked(chkLBLX)) {
            lib.playTimers.startCountdown(path);
            lib.TimerLX.start();
        }
    } else if (type == QLatin1String(".flv") || type == QLatin1String(".swf")) {
        lib.selection.setPlaying(p);
        removeFlashPlayer();
        showItemIntroduction(QString());
        // A video or swf empties the strip and sets it to zero elements before the file is handed
        // to the player.
        clearList();
        qorListCSH(0);
        showAlbumPanel(false);
        GotADrop(path, QString(), this);
        if (showReturn)
            showReturn->raise();
    }
    syncSelectionState();
}

void frmMain::ctrl_ObjectEvent(const QString& eventName, const QStringList& values)
{
    if (eventName != QLatin1String("FSCommand"))
        return;
    LibraryParts& lib = *library_;
    PlayModes modes;
    modes.chkLX = isChecked(chkLX);
    modes.chkXF = isChecked(chkXF);
    modes.chkLBXF = isChecked(chkLBXF);
    modes.chkLBLX = isChecked(chkLBLX);
    // React gets the strip's element count, the selected element, the chosen library position and
    // the number of library entries, and decides from the command's second value.
    const PlayPosition at{lib.strip.count(), lib.strip.listSelected, lib.lstMipPathIndex, lib.selection.count()};
    const PlayerReaction r = ContinuousPlay::react(values.value(1), modes, at);

    using Kind = PlayerReaction::Kind;
    switch (r.kind) {
    case Kind::ClickElement: {
        // r is captured by value, so a deferred step still has its own copy of the reaction.
        auto step = [this, r] {
            imgList_Click(r.element);
            if (r.scrollUp)
                library_->strip.scrollUp(r.scrollItems);
            if (r.scrollDown)
                library_->strip.scrollDown(r.scrollItems);
            startStripTimers();
        };
        // The author element removes the very control whose event this is:
        // do that once the control has finished delivering it.
        if (r.element == 0)
            QTimer::singleShot(0, this, step);
        else
            step();
        break;
    }
    case Kind::SelectLibrary:
        qorSelectIndex = r.libraryIndex;
        // qorSelectIndex holds the requested entry until TimerPlay_Timer fires 100 ms later.
        lib.TimerPlay.start();
        break;
    case Kind::FullScreenOn:
    case Kind::FullScreenOff:
        // The view modes belong to the player host, which hears these reports itself.
        break;
    case Kind::ShowReturn:
    case Kind::HideReturn:
        if (showReturn)
            showReturn->setVisible(r.kind == Kind::ShowReturn);
        break;
    case Kind::None:
        break;
    }
}

void frmMain::TimerPlay_Timer()
{
    LibraryParts& lib = *library_;
    lib.TimerPlay.stop();
    selectLibraryPosition(qorSelectIndex);
    lstMipPath_Click();
    // The return control follows FullScreenMode once the requested entry has opened.
    if (showReturn)
        showReturn->setVisible(FullScreenMode);
}

// ---------------------------------------------------------------------------
// Load-list commands


void frmMain::cmdLoadmip_Click()
{
    // The first filter offers all three types together; the others offer one type each.
    const QStringList filters = {QStringLiteral("所有支持文件 (*.mip *.flv *.swf *.MIP *.FLV *.SWF)"),
                                 QStringLiteral("米波dirod (*.mip *.MIP)"), QStringLiteral("flv视频文件 (*.flv *.FLV)"),
                                 QStringLiteral("swf文件 (*.swf *.SWF)")};
    const std::optional<QStringList> chosen =
        platform::FileDialogs::current().openFiles(this, QStringLiteral("打开文件"), filters, QString());
    // A cancelled dialog or an empty choice leaves the load list untouched.
    if (!chosen || chosen->isEmpty())
        return;

    const std::optional<LoadList> loaded = loadListOf(settings_);
    if (!loaded)
        return;
    const LoadList& list = *loaded;
    if (chosen->size() == 1) {
        const QString& path = chosen->first();
        const QString name = LoadList::nameFromChosenFile(path);
        // The duplicate test runs only for a single chosen file, and only when the load list
        // already exists.
        if (list.exists() && list.contains(name, path)) {
            msgBox(QStringLiteral("所选择的文件已经存在于列表当中！"));
            return;
        }
        list.append(name, path);
    } else {
        // Several files go in as chosen, duplicates included, and the page is built once at the end.
        for (const QString& path : *chosen)
            list.append(LoadList::nameFromChosenFile(path), path);
    }
    // The offline page is shown after the load list has been written.
    ShowPage(kOfflinePage);
}

void frmMain::cmdDelete_Click()
{
    LibraryParts& lib = *library_;
    // qorLstSel is the chosen library position; negative means nothing is chosen.
    const int k = lib.selection.qorLstSel;
    if (k < 0)
        return;
    // A row under header 0 belongs to the load list only when the model has a load-list group;
    // every other row is refused.
    if (lib.selection.qorLstAry.value(k).header != 0 || !lib.model.hasLoadListGroup()) {
        msgBox(QStringLiteral("只能移除“加载目录”中的文件！"));
        return;
    }
    // The entry is fixed before asking: the library may be rebuilt while the question is open.
    const QString name = lib.selection.name(k);
    const QString path = lib.selection.lstMip.value(k);
    // Button 2 is the default, so pressing Enter answers No.
    if (msgBox(QStringLiteral("文件将从“加载目录”中移除，你确认要移除选定的文件吗？"), MsgButtons::YesNo, MsgIcon::Question,
               QStringLiteral("询问"), MsgDefault::Button2) != MsgResult::Yes)
        return;
    const std::optional<LoadList> loaded = loadListOf(settings_);
    if (!loaded)
        return;
    const LoadList& list = *loaded;
    // When the load list does not exist there is nothing to remove it from.
    if (!list.exists())
        return;
    list.remove(name, path);
    // The player is removed and playing cleared because the removed entry may be the one playing.
    removeFlashPlayer();
    lib.selection.clearPlaying();
    syncSelectionState();
    ShowPage(kOfflinePage);
}

void frmMain::RemoveMissingItem(int header, int index)
{
    LibraryParts& lib = *library_;
    // The entry to drop is the one clicked, whatever was chosen before, and it is
    // fixed before asking: the library may be rebuilt while the question is open.
    const int k = lib.selection.find({header, index});
    // All values are taken before the question; an unknown row gives k below zero, so fromLoadList
    // is false, value(k) gives an empty path and no line is removed.
    const bool fromLoadList = header == 0 && lib.model.hasLoadListGroup() && k >= 0;
    const QString name = lib.selection.name(k);
    const QString path = lib.selection.lstMip.value(k);
    if (msgBox(QStringLiteral("所选的文件已经不存在，是否要从列表中移除？"), MsgButtons::YesNo, MsgIcon::Question,
               QStringLiteral("询问"), MsgDefault::Button2) != MsgResult::Yes)
        return;
    if (fromLoadList) {
        const std::optional<LoadList> list = loadListOf(settings_);
        if (list && list->exists()) {
            list->remove(name, path);
            removeFlashPlayer();
            lib.selection.clearPlaying();
            syncSelectionState();
        }
    }
    // After a Yes the offline page is shown whether or not a load-list line was removed.
    ShowPage(kOfflinePage);
}

// ---------------------------------------------------------------------------
// Item strip

void frmMain::qorListCSH(int n)
{
    LibraryParts& lib = *library_;
    lib.TimerUp.stop();
    lib.TimerDown.stop();
    // The strip model is sized to n; elements are added below as needed but never removed here.
    lib.strip.qorListCSH(n);
    // push_back may reallocate the vector, which would leave a reference to the front dangling.
    const StripElement first = lib.elements.front(); // a copy: the vector grows below
    while (static_cast<int>(lib.elements.size()) < lib.strip.count()) {
        // A new element starts as a copy of element 0's panel.
        StripElement el;
        el.picScroll = new QWidget(lib.picScrollList);
        el.imgList = new PressLabel(el.picScroll);
        el.imgList->setScaledContents(true);
        // Not element 0's picture: after a collection that is its author's avatar.
        el.imgList->setPixmap(QPixmap::fromImage(LibraryArtwork::placeholderThumbnail()));
        el.imgList->setCursor(first.imgList->cursor());
        el.lblTitle = new PressLabel(first.lblTitle->text(), el.picScroll);
        el.lblTitle->setFont(first.lblTitle->font());
        el.lblTitle->setAlignment(first.lblTitle->alignment());
        el.picScroll->hide();
        // New panels go under the up arrow so the arrows stay on top.
        el.picScroll->stackUnder(lib.picUp);
        lib.elements.push_back(el);
    }
    for (int e = 0; e < lib.strip.count(); ++e) {
        StripElement& el = lib.elements[e];
        // The handlers are bound again on each call, each with its element's own index.
        el.imgList->onClick = [this, e] { imgList_Click(e); };
        el.lblTitle->onClick = [this, e] { lblTitle_Click(e); };
        el.lblTitle->setText(lib.strip.placeholderTitle(e));
    }
    placeStrip();
}

void frmMain::clearList()
{
    LibraryParts& lib = *library_;
    lib.TimerUp.stop();
    lib.TimerDown.stop();
    // An item clicked just before belongs to the strip that goes now.
    lib.TimerLSHJ.stop();
    lib.playTimers.cancelItem();
    lib.stripCollection.clear();
    lib.strip.clearList();
    // Deleting a panel also deletes its image and title labels, which are its Qt children; element
    // 0 always stays.
    while (lib.elements.size() > 1) {
        delete lib.elements.back().picScroll;
        lib.elements.pop_back();
    }
    placeStrip();
}

void frmMain::setSelected(int qorSelect)
{
    library_->strip.setSelected(qorSelect);
    placeStrip();
}

void frmMain::placeStrip()
{
    LibraryParts& lib = *library_;
    const ItemStrip& s = lib.strip;
    // All positions come from the strip model in twips and are converted here.
    lib.picScrollList->resize(px(s.containerWidth()), px(s.containerHeight()));
    lib.picUp->move(px(s.arrowLeft()), px(s.upTop()));
    lib.picDown->move(px(s.arrowLeft()), px(s.downTop()));
    lib.picUp->setPixmap(QPixmap::fromImage(LibraryArtwork::arrow(true, s.upActive())));
    lib.picDown->setPixmap(QPixmap::fromImage(LibraryArtwork::arrow(false, s.downActive())));
    for (int e = 0; e < s.count(); ++e) {
        StripElement& el = lib.elements[e];
        el.imgList->setGeometry(px(s.thumbLeft()), px(s.thumbTop()), px(s.design().thumbWidth), px(s.design().thumbHeight));
        el.lblTitle->setGeometry(0, px(s.titleTop()), px(s.design().thumbWidth), px(s.design().titleHeight));
        el.picScroll->setVisible(s.elementVisible(e));
    }
    lib.imgSelected->setVisible(s.frameVisible());
    // The frame goes below the element panels, and both arrows go above everything.
    lib.imgSelected->lower();
    lib.picUp->raise();
    lib.picDown->raise();
    moveStripPanels();
}

// Only moves the panels and frame, so the 10 ms scroll ticks need not rebuild the strip.
void frmMain::moveStripPanels()
{
    LibraryParts& lib = *library_;
    const ItemStrip& s = lib.strip;
    for (int e = 0; e < s.count(); ++e)
        lib.elements[e].picScroll->setGeometry(px(s.panelLeft()), px(s.panelTop(e)), px(s.panelWidth()), px(s.panelHeight()));
    lib.imgSelected->move(px(s.frameLeft()), px(s.frameTop()));
}

void frmMain::startStripTimers()
{
    LibraryParts& lib = *library_;
    placeStrip();
    // Up wins when both report enabled, so only one scroll timer runs at a time.
    if (lib.strip.timerUpEnabled()) {
        lib.TimerDown.stop();
        lib.TimerUp.start();
    } else if (lib.strip.timerDownEnabled()) {
        lib.TimerUp.stop();
        lib.TimerDown.start();
    }
}

void frmMain::picUp_Click()
{
    library_->strip.picUp_Click();
    startStripTimers();
}

void frmMain::picDown_Click()
{
    library_->strip.picDown_Click();
    startStripTimers();
}

void frmMain::TimerUp_Timer()
{
    LibraryParts& lib = *library_;
    lib.strip.TimerUp_Timer();
    moveStripPanels();
    // Each timer stops itself once the strip reports that no more scrolling is needed.
    if (!lib.strip.timerUpEnabled())
        lib.TimerUp.stop();
}

void frmMain::TimerDown_Timer()
{
    LibraryParts& lib = *library_;
    lib.strip.TimerDown_Timer();
    moveStripPanels();
    if (!lib.strip.timerDownEnabled())
        lib.TimerDown.stop();
}

void frmMain::imgList_Click(int Index)
{
    LibraryParts& lib = *library_;
    // Out-of-range indexes are ignored: with 5 elements, index 5 or -1 does nothing.
    if (Index < 0 || Index >= lib.strip.count())
        return;
    lib.TimerLX.stop();
    // The play timers record the click and the countdown text is updated at once.
    lib.playTimers.clickElement(Index);
    lib.qorDJS->setText(lib.playTimers.countdownText());

    lib.strip.select(Index);
    startStripTimers();

    // An item hides the album panel and plays 200 ms later; a second click in that window restarts
    // the single-shot timer, so only the last click plays.
    if (Index != 0) {
        showAlbumPanel(false);
        lib.TimerLSHJ.start();
    } else {
        // Element 0 brings back the album panel, removes the player and cancels any item still
        // waiting.
        showAlbumPanel(true);
        removeFlashPlayer();
        lib.TimerLSHJ.stop();
    }
}

void frmMain::lblTitle_Click(int Index)
{
    imgList_Click(Index);
}

// ---------------------------------------------------------------------------
// Collection play timers

void frmMain::TimerLSHJ_Timer()
{
    LibraryParts& lib = *library_;
    lib.TimerLSHJ.stop();
    // The play timers decide which item, if any, plays from the strip's collection.
    if (const std::optional<int> item = lib.playTimers.TimerLSHJ_Timer())
        PlayMipItem(lib.stripCollection, *item);
}

void frmMain::TimerLX_Timer()
{
    LibraryParts& lib = *library_;
    // Idle stops the timer, Counted shows the new countdown text, and Expired moves on in the
    // library.
    switch (lib.playTimers.TimerLX_Timer()) {
    case CollectionPlayTimers::Tick::Idle:
        lib.TimerLX.stop();
        break;
    case CollectionPlayTimers::Tick::Counted:
        lib.qorDJS->setText(lib.playTimers.countdownText());
        break;
    case CollectionPlayTimers::Tick::Expired: {
        lib.TimerLX.stop();
        imgTools_Click(1);
        // Find the counted-down collection by its path: a rebuild may have moved it.
        const QStringList& paths = lib.selection.lstMip;
        // The saved position is kept if it still holds the counted-down path; otherwise the path
        // is searched, so after a rebuild that moved it from 3 to 5, p becomes 5.
        int p = paths.value(qorListIndex) == lib.playTimers.countdownPath() ? qorListIndex
                                                                             : static_cast<int>(paths.indexOf(lib.playTimers.countdownPath()));
        if (p < 0)
            break;
        qorListIndex = p;
        selectLibraryPosition(p);
        // The first item is clicked only when the strip still shows the counted-down collection.
        if (lib.stripCollection == lib.playTimers.countdownPath())
            imgList_Click(1);
        break;
    }
    }
}

// ---------------------------------------------------------------------------
// Collections on the window

void frmMain::LoadMipInfo(const QString& path)
{
    LibraryParts& lib = *library_;
    const collections::MipInfo info = collections::LoadMipInfo(path);
    clearList();
    // Element 0 is the author and each item adds one, so three items give four elements; a file
    // that fails to load gives none.
    qorListCSH(info.ok ? info.itemCount + 1 : 0);
    // An empty stripCollection means no collection is shown, so TimerLX_Timer's path check cannot
    // match it.
    lib.stripCollection = info.ok ? path : QString();
    if (!info.ok) {
        // A file that is no collection shows an empty panel, not the last collection's.
        for (QLabel* label : {lib.qorZJMC, lib.qorZZNC, static_cast<QLabel*>(lib.qorURL), lib.qorLabel})
            label->clear();
        lib.qorZJJS->setPlainText(info.message);
        lib.qorZJJST->clear();
        return;
    }
    // A collection without an avatar or album picture shows the placeholders,
    // not the pictures of the collection opened before it.
    const QPixmap placeholder = QPixmap::fromImage(LibraryArtwork::placeholderThumbnail());
    lib.elements[0].imgList->setPixmap(info.avatarFile.isEmpty() ? placeholder : QPixmap(info.avatarFile));
    lib.qorZJJST->setPixmap(info.albumPictureFile.isEmpty() ? placeholder : QPixmap(info.albumPictureFile));
    // Item k goes to element k + 1, bounded by both the item list and the element count.
    for (int k = 0; k < static_cast<int>(info.items.size()) && k + 1 < static_cast<int>(lib.elements.size()); ++k) {
        const collections::MipStripItem& item = info.items[k];
        if (!item.thumbnailFile.isEmpty())
            lib.elements[k + 1].imgList->setPixmap(QPixmap(item.thumbnailFile));
    }
    // Without album text the element titles keep the placeholders set by qorListCSH.
    if (!info.hasAlbumText)
        return;
    lib.qorZJMC->setText(info.albumName);
    lib.qorZZNC->setText(info.authorNickname);
    lib.elements[0].lblTitle->setText(info.authorNickname);
    lib.qorURL->setText(info.authorUrl);
    lib.qorLabel->setText(info.urlLabel);
    lib.qorZJJS->setPlainText(info.introduction);
    for (int k = 0; k < static_cast<int>(info.items.size()) && k + 1 < static_cast<int>(lib.elements.size()); ++k)
        if (info.items[k].hasTitle)
            lib.elements[k + 1].lblTitle->setText(info.items[k].title);
}

void frmMain::PlayMipItem(const QString& path, int itemNumber)
{
    LibraryParts& lib = *library_;
    // The shared item cache is passed to the extraction along with the path and item number.
    const collections::MipItemPlay play = collections::PlayMipItem(path, itemNumber, lib.itemCache);
    if (play.hasIntroduction)
        showItemIntroduction(play.introduction);
    // A Ready item plays its extracted file; any other status shows its message when there is one.
    if (play.status == collections::MipItemPlay::Status::Ready)
        GotADrop(play.extractedFile, QString(), this);
    else if (!play.message.isEmpty())
        // A damaged or changed collection must not just leave the player blank.
        msgBox(play.message);
    // The new player control must not cover the introduction.
    if (lib.qorDSJS->isVisible())
        lib.qorDSJS->raise();
}

void frmMain::showItemIntroduction(const QString& text)
{
    LibraryParts& lib = *library_;
    lib.qorDSJS->setText(text);
    // The timer is stopped first, so a timer started for earlier text cannot hide new text early.
    lib.introTimer.stop();
    if (text.trimmed().isEmpty()) {
        lib.qorDSJS->hide();
        return;
    }
    // The width follows the player, or 600 px without one; the height fits the wrapped text but is
    // capped at 96 px.
    const int width = dragPic ? dragPic->width() : 600;
    lib.qorDSJS->setGeometry(0, 0, width, std::min(lib.qorDSJS->heightForWidth(width), 96));
    lib.qorDSJS->show();
    lib.qorDSJS->raise();
    lib.introTimer.start();
}

void frmMain::qorURL_Click()
{
    // Opens whatever text the URL label currently shows.
    AuthorLink::open(library_->qorURL->text());
}

} // namespace mipo::app
