/*
 * Drives a frameless dialog that joins FLV files from a list the user fills, orders and prunes.
 * The list feeds either one join into a file named in a save dialog (Timer1_Timer) or, with the
 * grouping box ticked, one join per run of adjacent entries that share a merged target
 * (Timer2_Timer). cmdJoin_Click starts both joins through single-shot timers, so its confirming
 * message box has closed before the work begins. While a join runs, joining_ is set, the widgets
 * gathered in commands_ are disabled, and most handlers return at once. Loading fills the list
 * from the host's library, and closing unloads, tells the host and resets the widgets to their
 * built state.
 */
#include "app/join/frmJoinFlv.h"

#include "app/window/ClickLabel.h"
#include "app/window/DragArea.h"
#include "app/window/Skin.h"
#include "app/window/SkinButton.h"
#include "app/window/qorCD.h"
#include "controls/Xp_ProgressBar.h"
#include "platform/AppPaths.h"
#include "platform/MessageBox.h"
#include "web/SegmentName.h"
#include "web/qorFlv.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace mipo::app {

using platform::msgBox;
using platform::MsgButtons;
using platform::MsgDefault;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// Filter text with its parts separated by '|'; both the open and the save dialog of qorCD receive
// it.
const QString kFilter = QStringLiteral("FLV视频(*.flv)|*.flv");
// Height of the title band, shared by the drag area, the caption and the painted gradient so that
// all three line up.
constexpr int kTitleBand = 28;

void letEventsRun()
{
    // Pumps pending events so the progress bar repaints and the window answers while joins and
    // deletions run on this thread; handlers can re-enter meanwhile, which is why they check
    // joining_.
    QCoreApplication::processEvents();
}

// The single join's failure, in the window's own box.
void sayJoinFailed(const QWidget* window, const web::qorFlv::JoinResult& result)
{
    // Puts the failure heading in front of the join library's own text for the result's problem.
    msgBox(window, platform::NamedText(QStringLiteral("合并失败！\n")).add(web::qorFlv::JoinProblemText(result)), MsgButtons::Ok,
           MsgIcon::Critical);
}

} // namespace

// A parentless top-level window without a system frame; the painted title band and the drag area
// take the frame's place.
frmJoinFlv::frmJoinFlv(JoinerHost host)
    : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , host_(std::move(host))
{
    setObjectName(QStringLiteral("frmJoinFlv"));
    setWindowTitle(QStringLiteral("合并Flv视频文件"));
    // The fixed size matches the hard-coded geometry that build() lays out.
    setFixedSize(554, 372);
    build();
}

frmJoinFlv::~frmJoinFlv() = default;

void frmJoinFlv::build()
{
    // Covers the title band except its right 30 pixels, where the close button sits; a drag there
    // asks the platform to move the window.
    auto* imgMove = new DragArea([this] { return imgMove_MouseMove(); }, this);
    imgMove->setObjectName(QStringLiteral("imgMove"));
    imgMove->setGeometry(0, 0, width() - 30, kTitleBand);

    lblCaption = new QLabel(QStringLiteral("DiDeVavJoin - 合并Flv视频文件 V1.0版"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setGeometry(12, 0, 420, kTitleBand);
    // The caption lies above the drag area, so letting mouse events pass through it keeps the
    // window draggable by its title text.
    lblCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette captionColours = lblCaption->palette();
    captionColours.setColor(QPalette::WindowText, Skin::textOnDark());
    lblCaption->setPalette(captionColours);
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);

    auto* imgClose = new SkinButton(SkinButton::Look::Close, QString(), this);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setToolTip(QStringLiteral("返回主程序"));
    imgClose->setGeometry(width() - 28, 2, 24, 24);
    connect(imgClose, &QAbstractButton::clicked, this, &frmJoinFlv::imgClose_Click);

    lstFlv = new QListWidget(this);
    lstFlv->setObjectName(QStringLiteral("lstFlv"));
    lstFlv->setGeometry(12, 38, 420, 266);
    // A click selects or deselects one entry.
    lstFlv->setSelectionMode(QAbstractItemView::MultiSelection);
    // Tracking makes the viewport send MouseMove without a pressed button, and the filter
    // installed next routes those events to lstFlv_MouseMove for the tooltip.
    lstFlv->setMouseTracking(true);
    lstFlv->viewport()->installEventFilter(this);

    // Each command is a skinned button with a clickable label laid over it, and both call the same
    // handler, so a click on either the text or the button acts.
    const struct {
        const char* button;
        const char* label;
        QString caption;
        void (frmJoinFlv::*handler)();
    } buttons[] = {
        {"cmdAdd", "lblAdd", QStringLiteral("添加Flv"), &frmJoinFlv::cmdAdd_Click},
        {"cmdDelete", "lblDelete", QStringLiteral("移除Flv"), &frmJoinFlv::cmdDelete_Click},
        {"cmdDeleteAll", "lblDeleteAll", QStringLiteral("全部移除"), &frmJoinFlv::cmdDeleteAll_Click},
        {"cmdMoveUp", "lblMoveUp", QStringLiteral("向上移动"), &frmJoinFlv::cmdMoveUp_Click},
        {"cmdMoveDown", "lblMoveDown", QStringLiteral("向下移动"), &frmJoinFlv::cmdMoveDown_Click},
        {"cmdJoin", "lblJoin", QStringLiteral(" 合 并"), &frmJoinFlv::cmdJoin_Click},
        {"cmdClose", "lblClose", QStringLiteral("返回主程序"), &frmJoinFlv::cmdClose_Click},
    };
    // Commands stack 38 pixels apart from y=38, so the seventh, cmdClose, sits at 38+6*38=266.
    int top = 38;
    for (const auto& b : buttons) {
        auto* button = new SkinButton(SkinButton::Look::Command, QString(), this);
        button->setObjectName(QString::fromLatin1(b.button));
        button->setGeometry(446, top, 96, 28);
        auto* label = new ClickLabel(b.caption, this);
        label->setObjectName(QString::fromLatin1(b.label));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(446, top + 5, 96, 18);
        label->setCursor(Qt::PointingHandCursor);
        connect(button, &QAbstractButton::clicked, this, b.handler);
        connect(label, &ClickLabel::clicked, this, b.handler);
        // Buttons and labels are collected so setJoining can disable them during a join.
        commands_ << button << label;
        top += 38;
    }

    chkGLHB = new QCheckBox(QStringLiteral("将同一视频的不同分段进行合并，合并文件保存于分段视频相同位置"), this);
    chkGLHB->setObjectName(QStringLiteral("chkGLHB"));
    chkGLHB->setGeometry(12, 312, 530, 22);
    // toggled also fires for changes made in code, so Form_Load's setChecked(true) and
    // cmdAdd_Click's setChecked(false) pass through chkGLHB_Click; resetToDesign blocks it.
    connect(chkGLHB, &QCheckBox::toggled, this, &frmJoinFlv::chkGLHB_Click);
    chkFDDel = new QCheckBox(QStringLiteral("合并后删除分段视频"), this);
    chkFDDel->setObjectName(QStringLiteral("chkFDDel"));
    chkFDDel->setGeometry(12, 338, 300, 22);
    // The list, both boxes and the title close button are disabled along with the commands; the
    // drag area is not, so the window can still be moved during a join.
    commands_ << lstFlv << chkGLHB << chkFDDel << imgClose;

    // The progress panel sits over the middle of the list and is shown only while a join runs.
    picJD = new QWidget(this);
    picJD->setObjectName(QStringLiteral("picJD"));
    picJD->setGeometry(42, 150, 360, 44);
    picJD->setAutoFillBackground(true);
    QPalette panel = picJD->palette();
    panel.setColor(QPalette::Window, Skin::pageColour());
    picJD->setPalette(panel);
    PB1 = new controls::Xp_ProgressBar(picJD);
    PB1->setObjectName(QStringLiteral("PB1"));
    PB1->setGeometry(8, 12, 344, 20);
    picJD->hide();

    // Each timer fires once, 100 ms after start, so the join runs from the event loop rather than
    // inside the click that asked for it.
    auto oneShot = [this](const char* name, void (frmJoinFlv::*handler)()) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(100);
        t->setSingleShot(true);
        connect(t, &QTimer::timeout, this, handler);
        return t;
    };
    Timer1 = oneShot("Timer1", &frmJoinFlv::Timer1_Timer);
    Timer2 = oneShot("Timer2", &frmJoinFlv::Timer2_Timer);
}

void frmJoinFlv::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Skin::pageColour());
    QLinearGradient band(0, 0, 0, kTitleBand);
    band.setColorAt(0, Skin::titleTop());
    band.setColorAt(1, Skin::titleBottom());
    p.fillRect(QRect(0, 0, width(), kTitleBand), band);
    p.setPen(Skin::borderColour());
    // adjusted(0,0,-1,-1) keeps the one-pixel border's right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------------------
// Loading and unloading

void frmJoinFlv::showModal()
{
    // Loading comes before placing because Form_Load may fill the list; exec blocks until
    // cmdClose_Click calls done().
    ensureLoaded();
    placeOverMainWindow();
    exec();
}

void frmJoinFlv::placeOverMainWindow()
{
    // Every opening in the same place, whatever became of the last one.
    const QRect over = host_.mainWindowFrame ? host_.mainWindowFrame() : QRect();
    // With no callback or an invalid frame, the window stays where it was.
    if (!over.isValid())
        return;
    QRect placed(QPoint(), size());
    placed.moveCenter(over.center());
    if (const QScreen* screen = QGuiApplication::screenAt(over.center())) {
        const QRect free = screen->availableGeometry();
        // Clamps the centred rectangle into the screen's free area; max stops the upper bound from
        // falling below the lower one when the window is wider than the area, which pins it to the
        // left edge. Example: free x 0..1919, width 554, centred left 1600 clamps to
        // 1920-554=1366.
        placed.moveLeft(std::clamp(placed.left(), free.left(), std::max(free.left(), free.right() + 1 - placed.width())));
        placed.moveTop(std::clamp(placed.top(), free.top(), std::max(free.top(), free.bottom() + 1 - placed.height())));
    }
    move(placed.topLeft());
}

void frmJoinFlv::ensureLoaded()
{
    if (loaded_)
        return;
    // The flag is set before Form_Load, so any ensureLoaded reached while Form_Load runs returns
    // without loading twice.
    loaded_ = true;
    Form_Load();
}

void frmJoinFlv::emptyList()
{
    // Loading first means the library pre-fill is cleared here as well, rather than appearing on a
    // later load.
    ensureLoaded();
    lstFlv->clear();
}

void frmJoinFlv::Form_Load()
{
    const QStringList library = host_.libraryPaths ? host_.libraryPaths() : QStringList();
    // With no library paths, the list keeps its entries and the grouping box keeps its state.
    if (library.isEmpty())
        return;
    lstFlv->clear();
    for (const QString& entry : library) {
        // Segments of FLV videos whose merged file is not there yet.
        const qsizetype dot = entry.lastIndexOf(u'.');
        if (dot < 0)
            continue;
        const QString ext = entry.mid(dot + 1).trimmed().toLower();
        if (ext != QLatin1String("flv"))
            continue;
        const std::optional<QString> target = web::qorFlv::JoinedTarget(entry.left(dot) + u'.' + ext);
        // Lists only entries the join library gives a target for whose merged file does not exist
        // yet.
        if (target && !QFileInfo::exists(*target))
            lstFlv->addItem(entry);
    }
    // Ticking the box runs chkGLHB_Click's segment check on the pre-filled list.
    if (lstFlv->count() > 0)
        chkGLHB->setChecked(true);
}

void frmJoinFlv::Form_Unload()
{
    if (host_.unloaded)
        host_.unloaded();
}

void frmJoinFlv::resetToDesign()
{
    // A form loaded again starts from its design state.
    Timer1->stop();
    Timer2->stop();
    lstFlv->clear();
    lstFlv->setToolTip(QString());
    // The blocker lasts to the end of the function and keeps the untick from reaching
    // chkGLHB_Click.
    const QSignalBlocker quiet(chkGLHB);
    chkGLHB->setChecked(false);
    chkFDDel->setChecked(false);
    picJD->hide();
    PB1->setValue(0);
    PB1->setMax(100);
    newName.clear();
}

void frmJoinFlv::cmdClose_Click()
{
    // Closing is refused while a join runs, and this also covers Escape through reject().
    if (joining_)
        return;
    // Unloads once per load: the host is told, then the form returns to its built state so the
    // next ensureLoaded runs Form_Load again.
    if (loaded_) {
        Form_Unload();
        loaded_ = false;
        resetToDesign();
    }
    // done() ends the exec in showModal with Rejected; a form that is loaded but hidden is only
    // unloaded.
    if (isVisible())
        done(QDialog::Rejected);
}

void frmJoinFlv::imgClose_Click()
{
    cmdClose_Click();
}

void frmJoinFlv::reject()
{
    // Escape closes the window as its close button does.
    cmdClose_Click();
}

bool frmJoinFlv::imgMove_MouseMove()
{
    QWindow* w = windowHandle();
    // False when there is no native window yet or the platform refuses a system move.
    return w && w->startSystemMove();
}

// ---------------------------------------------------------------------------
// The list

QStringList frmJoinFlv::entries() const
{
    QStringList out;
    for (int i = 0; i < lstFlv->count(); ++i)
        out << lstFlv->item(i)->text();
    return out;
}

void frmJoinFlv::delList(const QString& lstName, QListWidget* lstBox)
{
    // Searches from the end and removes at most one item, so earlier duplicates of the same text
    // stay.
    for (int i = lstBox->count() - 1; i >= 0; --i) {
        if (lstBox->item(i)->text() == lstName) {
            delete lstBox->takeItem(i);
            return;
        }
    }
}

bool frmJoinFlv::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstFlv->viewport() && event->type() == QEvent::MouseMove)
        lstFlv_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    // Only observes; the event still reaches the viewport.
    return QDialog::eventFilter(watched, event);
}

void frmJoinFlv::lstFlv_MouseMove(const QPoint& position)
{
    // Empty space under the mouse leaves the previous tip in place.
    if (const QListWidgetItem* item = lstFlv->itemAt(position))
        lstFlv->setToolTip(item->text());
}

void frmJoinFlv::chkGLHB_Click(bool ticked)
{
    // Unticking needs no check.
    if (!ticked || joining_)
        return;
    if (lstFlv->count() == 0) {
        msgBox(this, QStringLiteral("请先添加要合并的分段视频！"));
        chkGLHB->setChecked(false);
        return;
    }
    // Rows that SegmentName does not recognise are collected in ascending order.
    QList<int> failing;
    for (int i = 0; i < lstFlv->count(); ++i) {
        if (!web::SegmentName::recognise(lstFlv->item(i)->text()))
            failing << i;
    }
    if (failing.isEmpty())
        return;
    if (msgBox(this, QStringLiteral("列表中有部分视频并不是分段视频，是否移除？（是/否）"), MsgButtons::YesNo, MsgIcon::Question)
        == MsgResult::Yes) {
        // Taking rows from the highest down keeps lower indices valid; for example, failing {1,3}
        // removes row 3, then row 1. Declining instead unticks the box and leaves the list whole.
        for (auto i = failing.size() - 1; i >= 0; --i)
            delete lstFlv->takeItem(failing[i]);
    } else {
        chkGLHB->setChecked(false);
    }
}

QString frmJoinFlv::downloadFolder() const
{
    const QString text = host_.downloadFolderText ? host_.downloadFolderText() : QString();
    // An empty folder text gives the dialogs an empty start folder.
    if (text.isEmpty())
        return {};
    const QString folder = platform::AppPaths::expand(text);
    // mkdir creates only the last level; a failure is not reported and the path is returned
    // anyway.
    if (!QFileInfo::exists(folder))
        QDir().mkdir(folder);
    return folder;
}

void frmJoinFlv::cmdAdd_Click()
{
    if (joining_)
        return;
    const QString answer = qorCD::ShowOpen(this, kFilter, QString(), downloadFolder());
    // Each selected path is appended, duplicates included.
    for (const QString& path : qorCD::selectedPaths(answer))
        lstFlv->addItem(path);
    // Any add unticks grouping, so ticking it again reruns chkGLHB_Click's check on the enlarged
    // list.
    chkGLHB->setChecked(false);
}

void frmJoinFlv::cmdDelete_Click()
{
    if (joining_)
        return;
    if (lstFlv->selectedItems().isEmpty()) {
        msgBox(this, QStringLiteral("请选择要移除的文件！"));
        return;
    }
    // MsgDefault::Button2 makes the second button, No, the default; deleting a list item also
    // removes it from the list, so qDeleteAll empties the selection.
    if (msgBox(this, QStringLiteral("你确认要移除选定的文件列表吗？"), MsgButtons::YesNo, MsgIcon::Question,
               QStringLiteral("询问"), MsgDefault::Button2)
        == MsgResult::Yes)
        qDeleteAll(lstFlv->selectedItems());
}

void frmJoinFlv::cmdDeleteAll_Click()
{
    if (joining_)
        return;
    if (msgBox(this, QStringLiteral("你确认要移除所有的文件列表吗？"), MsgButtons::YesNo, MsgIcon::Question,
               QStringLiteral("询问"), MsgDefault::Button2)
        == MsgResult::Yes)
        lstFlv->clear();
}

void frmJoinFlv::moveSelected(int step)
{
    if (joining_)
        return;
    const QList<QListWidgetItem*> selected = lstFlv->selectedItems();
    if (selected.isEmpty()) {
        msgBox(this, QStringLiteral("请选中要移动的文件！"));
        return;
    }
    // Only a single selected entry can move at a time.
    if (selected.size() > 1) {
        msgBox(this, QStringLiteral("一次只能移动一个文件的位置！"));
        return;
    }
    const int from = lstFlv->row(selected.first());
    const int to = from + step;
    // A move past either end does nothing: up from row 0, or down from the last row.
    if (to < 0 || to >= lstFlv->count())
        return;
    // The texts change places and the selection moves with the text.
    QListWidgetItem* a = lstFlv->item(from);
    QListWidgetItem* b = lstFlv->item(to);
    const QString text = a->text();
    a->setText(b->text());
    b->setText(text);
    a->setSelected(false);
    // NoUpdate moves the current item to the new row without touching the selection, which the
    // next line sets.
    lstFlv->setCurrentItem(b, QItemSelectionModel::NoUpdate);
    b->setSelected(true);
}

void frmJoinFlv::cmdMoveUp_Click()
{
    moveSelected(-1);
}

void frmJoinFlv::cmdMoveDown_Click()
{
    moveSelected(1);
}

// ---------------------------------------------------------------------------
// Joining

void frmJoinFlv::cmdJoin_Click()
{
    if (joining_)
        return;
    // With grouping ticked, each group writes its own target and no output name is asked for;
    // Timer2 starts only on Yes.
    if (chkGLHB->isChecked()) {
        if (msgBox(this, QStringLiteral("是否要进行归类合并？（是/否）"), MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes)
            Timer2->start();
        return;
    }
    // What cannot be joined is said before the user names an output.
    if (lstFlv->count() == 0) {
        msgBox(this, QStringLiteral("没有要合并的FLV视频文件，请先添加Flv！"));
        return;
    }
    // A single entry fails with the same TooFew text the join library gives.
    if (lstFlv->count() < 2) {
        sayJoinFailed(this, {web::qorFlv::JoinResult::Problem::TooFew, {}, {}});
        return;
    }
    newName = qorCD::ShowSave(this, kFilter, QString(), downloadFolder(), 1);
    // kCancelled marks a cancelled save dialog, and nothing starts then.
    if (newName == qorCD::kCancelled)
        return;
    // newName carries the chosen output to Timer1_Timer.
    Timer1->start();
}

void frmJoinFlv::setJoining(bool joining)
{
    joining_ = joining;
    for (QWidget* w : std::as_const(commands_))
        w->setEnabled(!joining);
}

void frmJoinFlv::progress(qint32 max, qint32 value)
{
    // The maximum is set only when it changes.
    if (PB1->Max() != max)
        PB1->setMax(max);
    PB1->setValue(value);
    letEventsRun();
}

QStringList frmJoinFlv::deleteFiles(const QStringList& files)
{
    QStringList kept;
    for (const QString& file : files) {
        // Gone is as good as deleted; a file that stays is reported.
        if (!QFile::remove(file) && QFileInfo::exists(file))
            kept << file;
        letEventsRun();
    }
    return kept;
}

void frmJoinFlv::reportNotDeleted(const QStringList& files)
{
    QList<platform::NamedText> lines;
    for (const QString& file : files)
        lines << platform::NamedText().name(file);
    msgBox(this,
           platform::NamedText(QStringLiteral("以下分段视频没有删除成功，仍保留在列表中：\n")).add(platform::listLines(lines)),
           MsgButtons::Ok, MsgIcon::Exclamation);
}

void frmJoinFlv::Timer1_Timer()
{
    Timer1->stop();
    // Drops a firing that arrives while another join is running.
    if (joining_)
        return;
    setJoining(true);
    picJD->show();
    letEventsRun();
    // The files are read once at the start; the list is disabled during the join, so it still
    // matches what was joined.
    const QStringList files = entries();
    const web::qorFlv::JoinResult joined =
        web::qorFlv::JoinFlvFiles(files, newName, [this](qint32 max, qint32 value) { progress(max, value); });
    picJD->hide();
    setJoining(false);
    // A failed JoinResult converts to false; the list then stays as it was.
    if (!joined) {
        sayJoinFailed(this, joined);
        return;
    }
    // With the delete box ticked, the segments are deleted without asking; otherwise only a Yes
    // deletes them, and No is the default.
    if (!chkFDDel->isChecked()
        && msgBox(this, QStringLiteral("合并成功，是否要删除被合并的分段视频？（是/否）"), MsgButtons::YesNo, MsgIcon::Question,
                  QString(), MsgDefault::Button2)
            != MsgResult::Yes)
        return;
    setJoining(true);
    const QStringList kept = deleteFiles(files);
    setJoining(false);
    // Afterwards the list holds only the segments that could not be deleted.
    lstFlv->clear();
    if (kept.isEmpty()) {
        msgBox(this, QStringLiteral("所有分段视频删除成功！"));
    } else {
        lstFlv->addItems(kept);
        reportNotDeleted(kept);
    }
}

void frmJoinFlv::Timer2_Timer()
{
    Timer2->stop();
    if (joining_)
        return;
    picJD->show();
    letEventsRun();
    // The box may have been unticked between cmdJoin_Click and the timer firing.
    if (!chkGLHB->isChecked()) {
        picJD->hide();
        return;
    }
    if (lstFlv->count() == 0) {
        picJD->hide();
        msgBox(this, QStringLiteral("请先添加要合并的分段视频！"));
        return;
    }

    // Runs of adjacent entries with the same merged target, in list order.
    // An entry that is not a segment has no target and joins nothing.
    struct Group {
        std::optional<QString> target;
        QStringList entries; // as listed
        QStringList files;   // trimmed
    };
    QList<Group> groups;
    // Example: entries A1, A2, B1, A3, where the A entries share target A and B1 has target B,
    // form groups [A1,A2], [B1], [A3]; the last is refused below because A is already written.
    // Each entry without a target starts a group of its own.
    for (const QString& entry : entries()) {
        // The trimmed text is joined and deleted, while the untrimmed entry is what delList
        // matches in the list.
        const QString file = entry.trimmed();
        const std::optional<QString> target = web::qorFlv::JoinedTarget(file);
        if (groups.isEmpty() || !target || groups.last().target != target)
            groups.append({target, {}, {}});
        groups.last().entries << entry;
        groups.last().files << file;
    }

    setJoining(true);
    QList<platform::NamedText> failures; // one line for each group that did not join
    QStringList kept;
    QSet<QString> written;
    for (const Group& group : std::as_const(groups)) {
        bool joined = false;
        if (!group.target) {
            failures << platform::NamedText::fill(QStringLiteral("“%1”不是分段视频。"), {group.files.constFirst()});
        } else if (written.contains(*group.target)) {
            // A target written by an earlier run of this join is not replaced by a later one.
            failures << platform::NamedText::fill(QStringLiteral("“%1”已由列表中前面的分段合并而成。"), {*group.target});
        } else {
            const web::qorFlv::JoinResult result =
                web::qorFlv::JoinFlvFiles(group.files, *group.target, [this](qint32 max, qint32 value) { progress(max, value); });
            joined = bool(result);
            // A one-segment group gets its own message instead of the library's TooFew text.
            if (result.problem == web::qorFlv::JoinResult::Problem::TooFew)
                failures << platform::NamedText::fill(QStringLiteral("“%1”只有一个分段。"), {*group.target});
            else if (!joined)
                failures << web::qorFlv::JoinProblemText(result);
        }
        if (joined) {
            // A written target makes any later group with the same target fail.
            written.insert(*group.target);
            letEventsRun();
            for (qsizetype i = 0; i < group.entries.size(); ++i) {
                // With the delete box ticked, a segment that cannot be deleted stays in the list
                // and is reported at the end; every other segment of a joined group leaves the
                // list.
                if (chkFDDel->isChecked() && !deleteFiles({group.files[i]}).isEmpty()) {
                    kept << group.files[i];
                    continue;
                }
                // Removes the last matching entry, so only one of any duplicates goes per segment.
                delList(group.entries[i], lstFlv);
                letEventsRun();
            }
        }
        letEventsRun();
    }
    setJoining(false);
    picJD->hide();
    // One summary box covers every group, listing one line per failed group.
    if (failures.isEmpty())
        msgBox(this, QStringLiteral("所有的视频合并成功！"));
    else
        msgBox(this, platform::NamedText(QStringLiteral("部分视频没有合并成功！\n")).add(platform::listLines(failures)),
               MsgButtons::Ok, MsgIcon::Critical);
    // Undeleted segments are reported after the summary.
    if (!kept.isEmpty())
        reportNotDeleted(kept);
}

} // namespace mipo::app
