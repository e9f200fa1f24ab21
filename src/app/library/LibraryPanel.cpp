// The offline library: list, load list and removal.
#include "app/library/LibraryPanel.h"

#include "app/library/LibraryList.h"
#include "app/library/LoadList.h"
#include "app/settings/AppSettings.h"
#include "app/window/Skin.h"
#include "controls/pcsListBox.h"
#include "platform/AppPaths.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/Trace.h"
#include "platform/Twips.h"
#include "platform/gui/FileDialogs.h"

#include <QLabel>
#include <QPushButton>

namespace mipo::app {

using platform::msgBox;
using platform::MsgButtons;
using platform::MsgDefault;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// The load list in the download folder the settings name; none without one.
std::optional<LoadList> loadListOf(const AppSettings& settings)
{
    const QString download = settings.folderPath(FolderSettings::XZML);
    if (download.trimmed().isEmpty())
        return std::nullopt;
    return LoadList::inFolder(download);
}

// The box of a load list that cannot be written: what was not done, the
// list and why, as the list's own path in the download folder.
platform::NamedText loadListFailure(const QString& notDone, const LoadList& list, const platform::WriteFailure& failure)
{
    return platform::NamedText(QStringLiteral("无法写入加载列表，%1：\n").arg(notDone))
        .name(list.path())
        .say(QStringLiteral("（%1）").arg(platform::writeFailureText(failure)));
}

// The trace's line for a file chosen that is no file to read, as the
// player of its type says it of one named on the command line.
void traceNotPlayed(const QString& path, platform::FileProblem problem)
{
    const QString type = path.right(4).toLower();
    const QString what = type == QLatin1String(".mip") ? QStringLiteral("collection not played")
        : type == QLatin1String(".swf")                ? QStringLiteral("game not played")
                                                       : QStringLiteral("not played");
    platform::trace(QStringLiteral("%1: %2: %3").arg(what, path, platform::fileProblemCause(problem)));
}

// A tip shows its text as it is: names come from file names and the load
// list, and markup in them must not be obeyed.
QString plainTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace

LibraryPanel::LibraryPanel(AppSettings& settings, QWidget* area, QObject* parent)
    : QObject(parent)
    , settings_(settings)
{
    setObjectName(QStringLiteral("LibraryPanel"));
    auto makeButton = [&](QPushButton*& button, QLabel*& label, const char* name, const QString& caption, int left,
                          int labelWidth, void (LibraryPanel::*handler)()) {
        button = new QPushButton(area);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(platform::pxRect(left, 30, 975, 375));
        button->setEnabled(false);
        label = new QLabel(caption, area);
        label->setGeometry(platform::pxRect(left + 120, 120, labelWidth, 240));
        label->setAlignment(Qt::AlignCenter);
        // The caption lies over its button and leaves every click to it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setEnabled(false);
        connect(button, &QPushButton::clicked, this, handler);
    };
    makeButton(cmdLoadmip_, lblLoadmip_, "cmdLoadmip", QStringLiteral("加载文件"), 180, 750, &LibraryPanel::cmdLoadmip_Click);
    makeButton(cmdDelete_, lblDelete_, "cmdDelete", QStringLiteral("移除文件"), 1470, 765, &LibraryPanel::cmdDelete_Click);
    // Loading files is always possible; removing waits for a load-list row.
    cmdLoadmip_->setEnabled(true);
    lblLoadmip_->setEnabled(true);

    Picasa_ = new controls::pcsListBox(area);
    Picasa_->setObjectName(QStringLiteral("Picasa"));
    Picasa_->setGeometry(platform::pxRect(115, 465, 2400, 6120));
    // The library keeps the list's defaults but for a white background and 9-point Song fonts.
    Picasa_->setBackColor(0xFFFFFF);
    auto song = [](bool bold) {
        QFont font;
        font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC")});
        font.setPointSize(9);
        font.setBold(bold);
        return controls::makeFont(font);
    };
    Picasa_->setHeaderFont(song(true));
    Picasa_->setHeaderExpandFont(song(true));
    Picasa_->setItemFont(song(false));
    Picasa_->setItemSelFont(song(false));
    connect(Picasa_, &controls::pcsListBox::ItemClick, this, &LibraryPanel::Picasa_ItemClick);
    connect(Picasa_, &controls::pcsListBox::ItemMove, this, &LibraryPanel::Picasa_ItemMove);
    connect(Picasa_, &controls::pcsListBox::HeaderClick, this, &LibraryPanel::Picasa_HeaderClick);
    connect(Picasa_, &controls::pcsListBox::HeaderMove, this, &LibraryPanel::Picasa_HeaderMove);

    TimerPlay.setInterval(100);
    TimerPlay.setSingleShot(true);
    connect(&TimerPlay, &QTimer::timeout, this, &LibraryPanel::TimerPlay_Timer);
}

// ---------------------------------------------------------------------------
// Library build

void LibraryPanel::rebuildLibrary(const QString& startFile)
{
    controls::pcsListBox& list = *Picasa_;
    LibrarySources sources;
    sources.programFolder = platform::AppPaths::programFolder();
    sources.downloadSetting = settings_.folderText(FolderSettings::XZML);
    sources.customSetting = settings_.folderText(FolderSettings::ZDONE);
    sources.startFile = startFile;
    model_ = LibraryScanner::build(sources);
    LibraryList::fill(list, model_);

    const int restored = selection_.rebuild(model_);
    lstMipPathIndex_ = -1;
    if (restored >= 0) {
        selectLibraryPosition(restored);
        const RowAddress row = selection_.qorLstAry.value(restored);
        list.setItemSelected(row.header, row.row, true);
    }
    list.RedrawAll();
}

bool LibraryPanel::qorPathExsit(const QString& sourcePath, const QStringList& qorList)
{
    return qorList.contains(sourcePath);
}

// ---------------------------------------------------------------------------
// The list's events

void LibraryPanel::Picasa_ItemClick(qint32 Relative, qint32 Index)
{
    const bool loadListRow = Relative == 0 && model_.hasLoadListGroup();
    cmdDelete_->setEnabled(loadListRow);
    lblDelete_->setEnabled(loadListRow);

    const int k = selection_.find({Relative, Index});
    if (k >= 0) {
        const QString path = selection_.lstMip[k];
        if (const platform::FileProblem problem = platform::regularFileProblem(path); problem == platform::FileProblem::None) {
            selectLibraryPosition(k);
        } else {
            traceNotPlayed(path, problem);
            // The offer rebuilds the list: let the list finish with this mouse press first,
            // and make sure the row still names the same entry by then.
            QTimer::singleShot(0, this, [this, Relative, Index, path] {
                const int now = selection_.find({Relative, Index});
                if (now >= 0 && selection_.lstMip[now] == path)
                    RemoveMissingItem(Relative, Index);
            });
        }
    }
    Picasa_->RedrawAll();
    emit listClicked();
}

void LibraryPanel::Picasa_ItemMove(qint32 Relative, qint32 Index)
{
    Picasa_->setNToolTipText(plainTip(Picasa_->ItemData(Relative, Index)));
}

void LibraryPanel::Picasa_HeaderMove(qint32 Index)
{
    Picasa_->setNToolTipText(plainTip(Picasa_->HeadText(Index)));
}

void LibraryPanel::Picasa_HeaderClick(qint32)
{
    emit listClicked();
}

// ---------------------------------------------------------------------------
// Choosing and playing

void LibraryPanel::selectLibraryPosition(int p)
{
    lstMipPathIndex_ = selection_.isPosition(p) ? p : -1;
    lstMipPath_Click();
}

bool LibraryPanel::selectCountedDown(const QString& collectionPath)
{
    // Find the counted-down collection by its path: a rebuild may have moved it.
    const QStringList& paths = selection_.lstMip;
    const int p = paths.value(qorListIndex_) == collectionPath ? qorListIndex_ : static_cast<int>(paths.indexOf(collectionPath));
    if (p < 0)
        return false;
    qorListIndex_ = p;
    selectLibraryPosition(p);
    return true;
}

void LibraryPanel::lstMipPath_Click()
{
    const int p = lstMipPathIndex_;
    if (!selection_.choose(p))
        return;
    emit entryChosen();
    qorListIndex_ = p;

    const RowAddress row = selection_.qorLstAry.value(p);
    Picasa_->setItemSelected(row.header, row.row, true);
    Picasa_->RedrawAll();

    const QString path = selection_.lstMip[p];
    const QString type = path.right(4).toLower();
    if (type == QLatin1String(".mip")) {
        selection_.setPlaying(p);
        emit collectionChosen(path);
    } else if (type == QLatin1String(".flv") || type == QLatin1String(".swf")) {
        selection_.setPlaying(p);
        emit fileChosen(path);
    }
}

void LibraryPanel::playSoon(int libraryIndex)
{
    qorSelectIndex_ = libraryIndex;
    TimerPlay.start();
}

void LibraryPanel::TimerPlay_Timer()
{
    TimerPlay.stop();
    selectLibraryPosition(qorSelectIndex_);
    lstMipPath_Click();
    emit stepped();
}

// ---------------------------------------------------------------------------
// Load-list commands

void LibraryPanel::cmdLoadmip_Click()
{
    const QStringList filters = {QStringLiteral("所有支持文件 (*.mip *.flv *.swf *.MIP *.FLV *.SWF)"),
                                 QStringLiteral("米波dirod (*.mip *.MIP)"), QStringLiteral("flv视频文件 (*.flv *.FLV)"),
                                 QStringLiteral("swf文件 (*.swf *.SWF)")};
    const std::optional<QStringList> chosen =
        platform::FileDialogs::current().openFiles(Picasa_->window(), QStringLiteral("打开文件"), filters, QString());
    if (!chosen || chosen->isEmpty())
        return;

    const std::optional<LoadList> loaded = loadListOf(settings_);
    if (!loaded) {
        msgBox(this, QStringLiteral("没有设置下载目录，无法加载文件！"));
        return;
    }
    const LoadList& list = *loaded;
    const QString notLoaded = QStringLiteral("文件没有加载");
    platform::WriteFailure failure;
    if (chosen->size() == 1) {
        const QString& path = chosen->first();
        const QString name = LoadList::nameFromChosenFile(path);
        if (list.exists() && list.contains(name, path)) {
            msgBox(this, QStringLiteral("所选择的文件已经存在于列表当中！"));
            return;
        }
        if (!list.append(name, path, &failure)) {
            msgBox(this, loadListFailure(notLoaded, list, failure), MsgButtons::Ok, MsgIcon::Exclamation);
            return;
        }
    } else {
        // Several files go in as chosen, duplicates included, and the page is built once at the end.
        qsizetype added = 0;
        for (const QString& path : *chosen) {
            if (!list.append(LoadList::nameFromChosenFile(path), path, &failure))
                break;
            ++added;
        }
        if (added < chosen->size())
            msgBox(this, loadListFailure(notLoaded, list, failure), MsgButtons::Ok, MsgIcon::Exclamation);
        if (added == 0)
            return;
    }
    emit loadListChanged();
}

void LibraryPanel::cmdDelete_Click()
{
    const int k = selection_.qorLstSel;
    if (k < 0)
        return;
    if (selection_.qorLstAry.value(k).header != 0 || !model_.hasLoadListGroup()) {
        msgBox(this, QStringLiteral("只能移除“加载目录”中的文件！"));
        return;
    }
    // The entry is fixed before asking: the library may be rebuilt while the question is open.
    const QString name = selection_.name(k);
    const QString path = selection_.lstMip.value(k);
    if (msgBox(this, QStringLiteral("文件将从“加载目录”中移除，你确认要移除选定的文件吗？"), MsgButtons::YesNo, MsgIcon::Question,
               QStringLiteral("询问"), MsgDefault::Button2)
        != MsgResult::Yes)
        return;
    const std::optional<LoadList> loaded = loadListOf(settings_);
    if (!loaded)
        return;
    const LoadList& list = *loaded;
    if (!list.exists())
        return;
    platform::WriteFailure failure;
    if (!list.remove(name, path, &failure)) {
        msgBox(this, loadListFailure(QStringLiteral("文件没有移除"), list, failure), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    emit shownEntryRemoved();
    selection_.clearPlaying();
    emit loadListChanged();
}

void LibraryPanel::RemoveMissingItem(int header, int index)
{
    // The entry to drop is the one clicked, whatever was chosen before, and it is
    // fixed before asking: the library may be rebuilt while the question is open.
    const int k = selection_.find({header, index});
    const bool fromLoadList = header == 0 && model_.hasLoadListGroup() && k >= 0;
    const QString name = selection_.name(k);
    const QString path = selection_.lstMip.value(k);
    // What stands there is said as it is; only its kind is asked, nothing
    // but a regular file is ever opened. A file that cannot be read is not
    // called gone, but is still offered: a row that does not open is never
    // chosen, so the remove command cannot reach it.
    static const platform::ReadProblemWords questions{
        .missing = QStringLiteral("所选的文件已经不存在，是否要从列表中移除？"),
        .folder = QStringLiteral("所选的是文件夹，不是可以播放的文件，是否要从列表中移除？"),
        .notAFile = QStringLiteral("所选的项目不是可以播放的文件，是否要从列表中移除？"),
        .unreadable = QStringLiteral("没有权限读取所选的文件，是否要从列表中移除？"),
        .openFailed = QStringLiteral("读取所选的文件时出错，是否要从列表中移除？"),
    };
    const QString question = questions.of(platform::regularFileProblem(path));
    if (question.isEmpty())
        return;
    if (msgBox(this, question, MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("询问"), MsgDefault::Button2)
        != MsgResult::Yes)
        return;
    if (fromLoadList) {
        const std::optional<LoadList> list = loadListOf(settings_);
        platform::WriteFailure failure;
        if (list && list->exists()) {
            if (!list->remove(name, path, &failure)) {
                msgBox(this, loadListFailure(QStringLiteral("文件没有移除"), *list, failure), MsgButtons::Ok,
                       MsgIcon::Exclamation);
                return;
            }
            emit shownEntryRemoved();
            selection_.clearPlaying();
        }
    }
    emit loadListChanged();
}

} // namespace mipo::app
