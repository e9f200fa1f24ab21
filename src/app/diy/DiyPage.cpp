/*
 * Builds and runs the DIY page, where a collection project is edited, saved as a project file and
 * built into a collection file. Items live in two lists kept row for row. Hidden lstZJList holds
 * each item's record and lstDSLB shows its numbered entry. Every change to them runs under signal
 * blockers and then goes through selectItem. ProjectFile names the open project. qorPmiChange,
 * which the text boxes' textChanged signals feed through changed(), decides whether saving is
 * offered. globals_ carries the picture paths that the album and item records name. A build
 * disables the page and pumps only paint and timer events while CollectionWriter reports progress.
 */
#include "app/diy/DiyPage.h"

#include "app/diy/BatchImport.h"
#include "app/diy/PictureFiles.h"
#include "app/diy/ItemLists.h"
#include "app/diy/ProjectList.h"
#include "app/diy/RecordChecks.h"
#include "app/settings/AppSettings.h"
#include "app/window/ClickLabel.h"
#include "app/window/PageWidgets.h"
#include "app/window/Skin.h"
#include "app/window/SkinButton.h"
#include "app/window/qorCD.h"
#include "collections/CollectionFile.h"
#include "collections/CollectionWriter.h"
#include "collections/ItemEntry.h"
#include "collections/ProjectData.h"
#include "controls/Xp_ProgressBar.h"
#include "platform/AppPaths.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/Twips.h"
#include "platform/WrittenFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <functional>
#include <optional>

namespace mipo::app {

namespace {

// Runs `chosen` on every change of the list's choice that `changed` reports,
// and again on a click on the entry already chosen, which the list reports
// as no change; the page's press filter clears `changedSincePress`.
template <typename Signal>
void followChoice(QListWidget* list, Signal changed, bool& changedSincePress, QObject* context,
                  const std::function<void()>& chosen)
{
    // The change flags the press, so the itemClicked of that same press does not run `chosen` a
    // second time.
    QObject::connect(list, changed, context, [&changedSincePress, chosen] {
        changedSincePress = true;
        chosen();
    });
    // Reached without a change only when the press landed on the entry already chosen.
    QObject::connect(list, &QListWidget::itemClicked, context, [&changedSincePress, chosen] {
        if (!changedSincePress)
            chosen();
    });
}

using platform::msgBox;
using platform::MsgButtons;
using platform::MsgDefault;
using platform::MsgIcon;
using platform::MsgResult;

// The filters alternate captions and patterns separated by "|", as qorCD's choosers are given
// them.
const QString kMovieFilter = QStringLiteral("所有支持文件|*.swf;*.flv|Flash游戏文件(*.swf)|*.swf|FLV视频文件(*.flv)|*.flv|"
                                            "所有文件(*.*)|*.*");
const QString kImageFilter = QStringLiteral("所有支持文件|*.jpg;*.gif;*.bmp;*.wmf|JPG文件(*.jpg)|*.jpg|GIF文件(*.gif)|*.gif|"
                                            "位图(*.bmp;*.dib)|*.bmp;*.dib|元文件(*.wmf;*.emf)|*.wmf;*.emf");
const QString kAlbumFilter = QStringLiteral("所有支持文件|*.flv;*.swf;*.jpg;*.gif;*.bmp;*.wmf|flv文件(*.flv)|*.flv|"
                                            "swf文件(*.swf)|*.swf|JPG文件(*.jpg)|*.jpg|GIF文件(*.gif)|*.gif|"
                                            "位图(*.bmp;*.dib)|*.bmp;*.dib|元文件(*.wmf;*.emf)|*.wmf;*.emf");
const QString kProjectFilter = QStringLiteral("MiPo文件(*.pmi)|*.pmi");
const QString kQuestionTitle = QStringLiteral("询问");

// The choosers start where a user's files are: the home folder stands for
// the drives "D:\" and "C:\" the dialogs started in on Windows.
QString startFolder()
{
    return QDir::homePath();
}

// A text from a file shows up to its first NUL, as a text box shows it.
QString upToNul(const QString& text)
{
    // "abc" followed by NUL and "def" shows as "abc".
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// Multi-line boxes keep line breaks as CR LF pairs in the album text.
QString boxText(const QPlainTextEdit* box)
{
    QString text = box->toPlainText();
    // "a\nb" is stored as "a\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void setBoxText(QPlainTextEdit* box, QString text)
{
    // Converting back first lets stored CR LF text compare equal to what the box already shows.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Like a one-line box, a change is reported only when the text changes.
    if (box->toPlainText() != text)
        box->setPlainText(text);
}

// A settings folder made usable and created when missing; empty when unset.
QString settingFolder(const AppSettings& settings, FolderSettings::Folder folder)
{
    const QString text = settings.folderText(folder);
    if (text.isEmpty())
        return {};
    const QString local = platform::AppPaths::expand(text);
    // A folder that cannot be made is still returned. The choosers then start wherever the dialog
    // falls back to.
    if (!QFileInfo(local).isDir())
        QDir().mkpath(local);
    return local;
}

// A picture shown stretched in its frame; false when the file gives none.
// Only a regular file is read: the picture reader would wait for ever on a
// pipe named as a picture.
bool loadPicture(QLabel* image, const QString& path)
{
    QFile file;
    QImage picture;
    // A null format lets QImage tell the picture type from the file's content rather than its
    // name.
    if (path.isEmpty() || !platform::openRegularFile(file, path) || !picture.load(&file, nullptr))
        return false;
    // On failure the label keeps the picture it had, so callers that need a blank clear it first.
    image->setPixmap(QPixmap::fromImage(picture));
    return true;
}

// Why a picture the user chose cannot be read, in the words the collection
// box uses for the same causes but for a folder, which is no picture either;
// empty for one that can.
QString pictureProblem(const QString& path)
{
    const platform::FileProblem problem = platform::regularFileProblem(path);
    if (problem == platform::FileProblem::Folder)
        return QStringLiteral("所选的是文件夹，不是图片文件！");
    return collections::CollectionFile::refusalWords().of(problem);
}

// Why a picture a project names is not shown, in the words of the boxes
// that tell of a file not read, with its path: the picture is still named
// in the project, to be chosen again.
platform::NamedText pictureNotShown(const QString& what, const QString& path)
{
    const platform::FileProblem problem = platform::regularFileProblem(path);
    if (problem == platform::FileProblem::Missing)
        return platform::NamedText(QStringLiteral("%1文件已经不存在，请重新加载定位！\n").arg(what)).name(path);
    const QString cause =
        problem == platform::FileProblem::None ? QStringLiteral("不是能显示的图片") : platform::writeFailureText({problem});
    return platform::NamedText(QStringLiteral("%1文件无法显示，请重新加载定位！\n").arg(what))
        .name(path)
        .say(QStringLiteral("（%1）").arg(cause));
}

QStringList listTexts(const QListWidget* list)
{
    QStringList texts;
    texts.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

SkinButton* commandButton(const char* name, const QString& caption, QWidget* parent, const QRect& geometry)
{
    auto* button = new SkinButton(SkinButton::Look::Command, caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

// The caption laid over an image button: a click on it runs the button's command.
ClickLabel* captionOver(const char* name, const QString& caption, SkinButton* button)
{
    auto* label = new ClickLabel(caption, button->parentWidget());
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    // The label sits exactly over the button, so it covers the button and takes its clicks.
    label->setGeometry(button->geometry());
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

ClickLabel* clickLabel(const char* name, const QString& caption, QWidget* parent, const QRect& geometry)
{
    auto* label = new ClickLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

QLabel* namedLabel(const char* name, const QString& caption, QWidget* parent, const QRect& geometry)
{
    QLabel* label = makeLabel(caption, parent, geometry);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The red bold "*" of a required field.
void requiredMark(const char* name, QWidget* parent, const QRect& geometry)
{
    QLabel* mark = namedLabel(name, QStringLiteral("*"), parent, geometry);
    mark->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
}

// A picture box framing a stretched image.
ClickLabel* pictureBox(const char* boxName, const char* imageName, QWidget* parent, const QRect& geometry)
{
    auto* box = new QLabel(parent);
    box->setObjectName(QLatin1String(boxName));
    box->setGeometry(geometry);
    box->setFrameShape(QFrame::Box);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, Qt::white);
    box->setPalette(pal);
    box->setAutoFillBackground(true);
    auto* image = new ClickLabel(QString(), box);
    image->setObjectName(QLatin1String(imageName));
    // Inset one pixel so the box's frame line stays visible around the picture.
    image->setGeometry(box->rect().adjusted(1, 1, -1, -1));
    image->setScaledContents(true);
    return image;
}

ClickLabel* hintIn(const char* name, const QString& caption, ClickLabel* image, int pointSize)
{
    auto* hint = new ClickLabel(caption, image->parentWidget());
    hint->setObjectName(QLatin1String(name));
    hint->setGeometry(image->geometry());
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    QFont f = hint->font();
    f.setBold(true);
    // A size of 0 keeps the label's default point size.
    if (pointSize > 0)
        f.setPointSizeF(pointSize);
    hint->setFont(f);
    hint->lower(); // the picture, once shown, covers it
    return hint;
}

QLineEdit* textBox(const char* name, QWidget* parent, const QRect& geometry)
{
    return makeLineEdit(QLatin1String(name), QString(), parent, geometry);
}

QPlainTextEdit* multiLineBox(const char* name, QWidget* parent, const QRect& geometry)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return box;
}

} // namespace

DiyPage::DiyPage(AppSettings& settings, Windows windows, QWidget* progressHost, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , windows_(std::move(windows))
{
    setObjectName(QStringLiteral("picDIYYXHJ"));
    setGeometry(platform::pxRect(0, 0, 11640, 7455));
    paintPageColour(this);
    buildProjectFrame();
    buildAlbumFrame();
    buildItemList();
    buildItemFrame();
    // Painted after all four build steps, so every group box they created gets the page colour.
    for (QGroupBox* frame : findChildren<QGroupBox*>())
        paintPageColour(frame);
    buildProgress(progressHost);

    // Every editing control starts off; New or Open switch them on.
    for (QWidget* w : std::initializer_list<QWidget*>{
             imgSave,   lblSave,  imgCreate,     lblCreate,     txtName,     txtCreater,  txtURL,      txtURLLabel,
             txtZJJS,   imgZJSLT, Label15,       Label28,       lstDSLB,     imgPLDR,     lblPLDR,     imgReset,
             lblReset,  imgAdd,   lblAdd,        imgDSUpdate,   lblDSUpdate, imgDSDelete, lblDSDelete, txtDSName,
             txtDSFile, txtDSJS,  imgFileSelect, lblFileSelect, imgDSSLT,    Label22,     Label38})
        w->setEnabled(false);

    // Every text box marks the project changed, also when code sets its text.
    for (QLineEdit* box : {txtName, txtCreater, txtURL, txtURLLabel, txtDSName, txtDSFile})
        connect(box, &QLineEdit::textChanged, this, &DiyPage::changed);
    // The multi-line boxes mark changes too, so the album and item introductions count as edits.
    for (QPlainTextEdit* box : {txtZJJS, txtDSJS})
        connect(box, &QPlainTextEdit::textChanged, this, &DiyPage::changed);
}

void DiyPage::buildProjectFrame()
{
    QGroupBox* projects = makeFrame(2, QStringLiteral("合集工程"), this, platform::pxRect(120, 60, 2640, 7260));
    lstZJLB = new QListWidget(projects);
    lstZJLB->setObjectName(QStringLiteral("lstZJLB"));
    lstZJLB->setGeometry(platform::pxRect(120, 300, 2400, 5520));
    lstZJLB->setCursor(Qt::PointingHandCursor);
    lstZJLB->viewport()->setMouseTracking(true);
    // The viewport filter feeds the hover tips and resets zjlbChangedSincePress_ on each press.
    lstZJLB->viewport()->installEventFilter(this);
    // A click on the entry already chosen opens it again (after New, say).
    followChoice(lstZJLB, &QListWidget::itemSelectionChanged, zjlbChangedSincePress_, this, [this] { lstZJLB_Click(); });

    imgNew = commandButton("imgNew", QStringLiteral("新建合集"), projects, platform::pxRect(240, 6000, 975, 375));
    imgOpen = commandButton("imgOpen", QStringLiteral("打开合集"), projects, platform::pxRect(1425, 6000, 975, 375));
    // Save and Create carry no caption of their own. The label laid over each has its own click
    // handler.
    imgSave = commandButton("imgSave", QString(), projects, platform::pxRect(240, 6540, 975, 375));
    lblSave = captionOver("lblSave", QStringLiteral("保存合集"), imgSave);
    imgCreate = commandButton("imgCreate", QString(), projects, platform::pxRect(1425, 6540, 975, 375));
    lblCreate = captionOver("lblCreate", QStringLiteral("生成mip"), imgCreate);
    connect(imgNew, &QAbstractButton::clicked, this, &DiyPage::imgNew_Click);
    connect(imgOpen, &QAbstractButton::clicked, this, &DiyPage::imgOpen_Click);
    connect(imgSave, &QAbstractButton::clicked, this, &DiyPage::imgSave_Click);
    connect(lblSave, &ClickLabel::clicked, this, &DiyPage::lblSave_Click);
    connect(imgCreate, &QAbstractButton::clicked, this, &DiyPage::imgCreate_Click);
    connect(lblCreate, &ClickLabel::clicked, this, &DiyPage::lblCreate_Click);
}

void DiyPage::buildAlbumFrame()
{
    QGroupBox* album = makeFrame(3, QStringLiteral("专辑信息"), this, platform::pxRect(2880, 60, 8640, 3300));
    namedLabel("Label11", QStringLiteral("专辑名称："), album, platform::pxRect(120, 360, 960, 240));
    txtName = textBox("txtName", album, platform::pxRect(1080, 330, 2700, 300));
    requiredMark("Label24", album, platform::pxRect(3810, 360, 200, 240));
    namedLabel("Label12", QStringLiteral("作者昵称："), album, platform::pxRect(120, 750, 960, 240));
    txtCreater = textBox("txtCreater", album, platform::pxRect(1080, 720, 2700, 300));
    namedLabel("Label13", QStringLiteral("网址链接："), album, platform::pxRect(120, 1140, 960, 240));
    txtURL = textBox("txtURL", album, platform::pxRect(1080, 1110, 2700, 300));
    namedLabel("Label10", QStringLiteral("网址标签："), album, platform::pxRect(120, 1530, 960, 240));
    txtURLLabel = textBox("txtURLLabel", album, platform::pxRect(1080, 1500, 2700, 300));
    namedLabel("Label14", QStringLiteral("专辑介绍："), album, platform::pxRect(120, 1920, 960, 240));
    txtZJJS = multiLineBox("txtZJJS", album, platform::pxRect(1080, 1890, 2700, 1260));

    imgZZTX = pictureBox("picZZTX", "imgZZTX", album, platform::pxRect(4080, 330, 1500, 1500));
    Label16 = hintIn("Label16", QStringLiteral("单击拍照"), imgZZTX, 14);
    auto* Label23 = namedLabel("Label23", QStringLiteral("作者头像"), album, platform::pxRect(4080, 1890, 1500, 240));
    Label23->setAlignment(Qt::AlignCenter);
    imgPhoto = commandButton("imgPhoto", QStringLiteral("拍  照"), album, platform::pxRect(5700, 330, 975, 375));
    imgSelectTX = commandButton("imgSelectTX", QStringLiteral("选择头像"), album, platform::pxRect(5700, 810, 975, 375));
    imgSaveAs = commandButton("imgSaveAs", QStringLiteral("头像另存"), album, platform::pxRect(5700, 1290, 975, 375));

    imgZJSLT = pictureBox("picZJSLT", "imgZJSLT", album, platform::pxRect(6840, 330, 1680, 1500));
    imgZJSLT->setToolTip(QStringLiteral("左键单击选取"));
    Label28 = hintIn("Label28", QStringLiteral("单击选取/截图"), imgZJSLT, 0);
    Label15 = clickLabel("Label15", QStringLiteral("专辑介绍图"), album, platform::pxRect(6840, 1890, 1680, 240));
    Label15->setAlignment(Qt::AlignCenter);

    // The avatar picture, its hint and the Photo button all run imgPhoto_Click.
    connect(imgZZTX, &ClickLabel::clicked, this, &DiyPage::imgPhoto_Click);
    connect(Label16, &ClickLabel::clicked, this, &DiyPage::imgPhoto_Click);
    connect(imgPhoto, &QAbstractButton::clicked, this, &DiyPage::imgPhoto_Click);
    connect(imgSelectTX, &QAbstractButton::clicked, this, &DiyPage::imgSelectTX_Click);
    connect(imgSaveAs, &QAbstractButton::clicked, this, &DiyPage::imgSaveAs_Click);
    for (ClickLabel* l : {imgZJSLT, Label15, Label28})
        connect(l, &ClickLabel::clicked, this, &DiyPage::imgZJSLT_Click);
}

void DiyPage::buildItemList()
{
    QGroupBox* list = makeFrame(4, QString(), this, platform::pxRect(2880, 3420, 2880, 3900));
    namedLabel("Label20", QStringLiteral("单曲列表："), list, platform::pxRect(120, 240, 1200, 240));
    lstDSLB = new QListWidget(list);
    lstDSLB->setObjectName(QStringLiteral("lstDSLB"));
    lstDSLB->setGeometry(platform::pxRect(120, 540, 2220, 3240));
    lstDSLB->setSelectionMode(QAbstractItemView::SingleSelection);
    lstDSLB->setCursor(Qt::PointingHandCursor);
    lstDSLB->viewport()->setMouseTracking(true);
    lstDSLB->viewport()->installEventFilter(this);
    lstZJList = new QListWidget(list);
    lstZJList->setObjectName(QStringLiteral("lstZJList"));
    // Never shown: row i holds the full record of the item whose numbered entry is row i of
    // lstDSLB.
    lstZJList->hide();
    // A click on the item already selected shows its stored values again,
    // over edits not yet added or modified.
    followChoice(lstDSLB, &QListWidget::currentRowChanged, dslbChangedSincePress_, this, [this] { lstDSLB_Click(); });

    imgDSUp = commandButton("imgDSUp", QStringLiteral("▲"), list, platform::pxRect(2400, 1500, 390, 375));
    imgDSDown = commandButton("imgDSDown", QStringLiteral("▼"), list, platform::pxRect(2400, 2040, 390, 375));
    connect(imgDSUp, &QAbstractButton::clicked, this, &DiyPage::imgDSUp_Click);
    connect(imgDSDown, &QAbstractButton::clicked, this, &DiyPage::imgDSDown_Click);

    // The row of item commands over the item frame.
    struct Command {
        SkinButton** button;
        ClickLabel** label;
        const char* buttonName;
        const char* labelName;
        const char* caption;
        void (DiyPage::*run)();
    } commands[] = {
        {&imgPLDR, &lblPLDR, "imgPLDR", "lblPLDR", "批量导入", &DiyPage::imgPLDR_Click},
        {&imgReset, &lblReset, "imgReset", "lblReset", "新建单曲", &DiyPage::imgReset_Click},
        {&imgAdd, &lblAdd, "imgAdd", "lblAdd", "添加单曲", &DiyPage::imgAdd_Click},
        {&imgDSUpdate, &lblDSUpdate, "imgDSUpdate", "lblDSUpdate", "修改单曲", &DiyPage::imgDSUpdate_Click},
        {&imgDSDelete, &lblDSDelete, "imgDSDelete", "lblDSDelete", "删除单曲", &DiyPage::imgDSDelete_Click},
    };
    int x = 5880;
    // The five commands sit in one row 1110 twips apart: x = 5880, 6990, 8100, 9210, 10320.
    for (const Command& c : commands) {
        *c.button = commandButton(c.buttonName, QString(), this, platform::pxRect(x, 3480, 975, 375));
        *c.label = captionOver(c.labelName, QString::fromUtf8(c.caption), *c.button);
        connect(*c.button, &QAbstractButton::clicked, this, c.run);
        connect(*c.label, &ClickLabel::clicked, this, c.run);
        x += 1110;
    }
}

void DiyPage::buildItemFrame()
{
    QGroupBox* item = makeFrame(10, QStringLiteral("单曲设置"), this, platform::pxRect(5880, 3960, 5640, 3360));
    namedLabel("Label17", QStringLiteral("名称："), item, platform::pxRect(120, 360, 720, 240));
    txtDSName = textBox("txtDSName", item, platform::pxRect(840, 330, 2400, 300));
    requiredMark("Label25", item, platform::pxRect(3270, 360, 200, 240));
    namedLabel("Label18", QStringLiteral("文件："), item, platform::pxRect(120, 750, 720, 240));
    txtDSFile = textBox("txtDSFile", item, platform::pxRect(840, 720, 2400, 300));
    txtDSFile->setReadOnly(true); // only the choosers and showing an item write it
    requiredMark("Label26", item, platform::pxRect(3270, 750, 200, 240));
    imgFileSelect = commandButton("imgFileSelect", QString(), item, platform::pxRect(2265, 1110, 975, 375));
    lblFileSelect = captionOver("lblFileSelect", QStringLiteral("浏览..."), imgFileSelect);
    namedLabel("Label19", QStringLiteral("介绍："), item, platform::pxRect(120, 1590, 720, 240));
    txtDSJS = multiLineBox("txtDSJS", item, platform::pxRect(840, 1560, 2400, 1620));

    imgDSSLT = pictureBox("picDSSLT", "imgDSSLT", item, platform::pxRect(3600, 330, 1800, 1350));
    Label38 = hintIn("Label38", QStringLiteral("单击截取"), imgDSSLT, 0);
    Label22 = clickLabel("Label22", QStringLiteral("单曲缩略图"), item, platform::pxRect(3600, 1740, 1800, 240));
    Label22->setAlignment(Qt::AlignCenter);
    imgDXSLTSelect = commandButton("imgDXSLTSelect", QString(), item, platform::pxRect(4012, 2100, 975, 375));
    lblDXSLTSelect = captionOver("lblDXSLTSelect", QStringLiteral("浏览..."), imgDXSLTSelect);

    connect(imgFileSelect, &QAbstractButton::clicked, this, &DiyPage::imgFileSelect_Click);
    connect(lblFileSelect, &ClickLabel::clicked, this, &DiyPage::imgFileSelect_Click);
    connect(imgDXSLTSelect, &QAbstractButton::clicked, this, &DiyPage::imgDXSLTSelect_Click);
    connect(lblDXSLTSelect, &ClickLabel::clicked, this, &DiyPage::imgDXSLTSelect_Click);
    for (ClickLabel* l : {imgDSSLT, Label22, Label38})
        connect(l, &ClickLabel::clicked, this, &DiyPage::imgDSSLT_Click);
}

void DiyPage::buildProgress(QWidget* host)
{
    // Unlike the page's widgets, this panel is sized in pixels, inside the progress host rather
    // than the page.
    picPB = makePanel(QStringLiteral("picPB"), host, QRect(0, 0, 330, 44), Skin::pageColour());
    PB = new controls::Xp_ProgressBar(picPB);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setGeometry(10, 12, 310, 20);
    picPB->hide();
}

bool DiyPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (watched == lstDSLB->viewport())
            lstDSLB_MouseMove(pos);
        else if (watched == lstZJLB->viewport())
            lstZJLB_MouseMove(pos);
    } else if (event->type() == QEvent::MouseButtonPress && watched == lstZJLB->viewport()) {
        // Each press starts fresh, so followChoice can tell a click with no change of choice.
        zjlbChangedSincePress_ = false;
    } else if (event->type() == QEvent::MouseButtonPress && watched == lstDSLB->viewport()) {
        dslbChangedSincePress_ = false;
    }
    // Every event is passed on. The filter only watches.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- projects

void DiyPage::fillProjectList()
{
    // Projects are listed from the "pmi" folder under the program path.
    const QString folder = platform::AppPaths::programPath(QStringLiteral("pmi"));
    const QStringList files = ProjectList::scan(folder);
    const QStringList entries = ProjectList::entries(files);
    // Without the blocker, clearing and refilling would emit selection changes and open a project.
    const QSignalBlocker blocker(lstZJLB);
    lstZJLB->clear();
    for (qsizetype i = 0; i < files.size(); ++i) {
        auto* entry = new QListWidgetItem(entries[i], lstZJLB);
        // Names listed alike (Racing.pmi, racing.pmi) each keep their own file.
        entry->setData(Qt::UserRole, QDir(folder).filePath(files[i]));
    }
}

void DiyPage::lstZJLB_Click()
{
    const QListWidgetItem* chosen = lstZJLB->currentItem();
    // The current item may be left unselected after the selection is cleared, and then nothing
    // opens.
    if (!chosen || !chosen->isSelected())
        return;
    qorZJName = chosen->data(Qt::UserRole).toString();
    if (qorZJName.isEmpty()) {
        // An entry not made by the list fill: its name after the number.
        const QString name = chosen->text().section(QStringLiteral("、"), 1);
        qorZJName = ProjectList::fileFor(platform::AppPaths::programPath(QStringLiteral("pmi")), name);
    }
    // qorZJName is cleared by imgOpen_Click, so chosenProject_ is where the choice stays.
    chosenProject_ = qorZJName;
    // With qorZJName set, imgOpen_Click opens that path without showing a chooser.
    imgOpen_Click();
}

void DiyPage::lstZJLB_MouseMove(const QPoint& pos)
{
    const QListWidgetItem* entry = lstZJLB->itemAt(pos);
    if (!entry)
        return; // below the last entry the last tip stays
    // An entry without a stored path shows only its text after the location label.
    const QString tip = entry->text() + QStringLiteral("　位置：") + entry->data(Qt::UserRole).toString();
    lstZJLB->setToolTip(tip);
    lstZJLB->viewport()->setToolTip(tip);
}

void DiyPage::setCommandStates()
{
    // Modify and Delete stay off until an item is selected. lstDSLB_Click switches them on.
    for (QWidget* w : std::initializer_list<QWidget*>{imgSave, lblSave, imgCreate, lblCreate, imgReset, lblReset, imgAdd, lblAdd})
        w->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{imgDSUpdate, lblDSUpdate, imgDSDelete, lblDSDelete})
        w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{imgFileSelect, lblFileSelect, imgPLDR, lblPLDR, txtName, txtCreater, txtURL,
                                                      txtURLLabel, txtZJJS, lstDSLB, txtDSName, txtDSJS, txtDSFile, imgDSSLT,
                                                      Label22, Label38, imgZJSLT, Label15, Label28})
        w->setEnabled(true);
}

collections::AlbumInfo DiyPage::currentAlbum() const
{
    collections::AlbumInfo album;
    album.name = txtName->text();
    album.author = txtCreater->text();
    album.url = txtURL->text();
    album.urlLabel = txtURLLabel->text();
    album.introduction = boxText(txtZJJS);
    album.avatarFile = globals_.AvatarFile;
    album.albumThumbFile = globals_.AlbumThumbFile;
    // The items come from the hidden records, not the numbered display entries.
    album.items = listTexts(lstZJList);
    return album;
}

void DiyPage::imgNew_Click()
{
    // The answer to Save does not stop New: a failed save still goes on to the clearing question.
    if (savingAsked())
        saveProject();
    // Button2 makes No the default, so Enter keeps the current content.
    if (msgBox(this, QStringLiteral("新建合集将清除当前内容，是否新建？（是/否）"), MsgButtons::YesNo, MsgIcon::Question,
               kQuestionTitle, MsgDefault::Button2)
        != MsgResult::Yes)
        return;
    for (QLineEdit* box : {txtName, txtCreater, txtURL, txtURLLabel, txtDSName, txtDSFile})
        box->clear();
    for (QPlainTextEdit* box : {txtZJJS, txtDSJS})
        if (!box->document()->isEmpty())
            box->clear();
    for (QLabel* picture : {imgZZTX, imgZJSLT, imgDSSLT})
        picture->clear();
    {
        // Blocked so that emptying the lists runs no click handlers.
        const QSignalBlocker b1(lstZJList), b2(lstDSLB);
        lstZJList->clear();
        lstDSLB->clear();
    }
    // With no project file, the next save asks for a place and savingAsked never offers saving.
    ProjectFile.clear();
    // The pictures go with the old project, or its next save or build would name them.
    globals_.AvatarFile.clear();
    globals_.AlbumThumbFile.clear();
    globals_.ItemThumbFile.clear();
    setCommandStates();
}

bool DiyPage::savingAsked()
{
    // Offered only for a project that has a file and has changed. A project never saved is not
    // asked about.
    return !ProjectFile.isEmpty() && qorPmiChange
        && msgBox(
               this,
               platform::NamedText::fill(QStringLiteral("合集文件“%1”可能已经被修改，是否要保存修改？（是/否）"), {ProjectFile}),
               MsgButtons::YesNo)
        == MsgResult::Yes;
}

void DiyPage::imgOpen_Click()
{
    // Another project takes the page: changes not saved go only when the
    // user says so, and stay when they were to be saved and were not.
    if (savingAsked() && !saveProject()) {
        // Forgotten, so a later Open shows the chooser instead of reopening the list's choice.
        qorZJName.clear();
        return;
    }
    const QString folder = settingFolder(settings_, FolderSettings::GCML);
    QString path;
    if (qorZJName.isEmpty()) {
        path = qorCD::ShowOpen(window(), kProjectFilter, QString(), folder);
    } else {
        path = qorZJName;
        // Not left pending, or Open would repeat the message and never ask.
        qorZJName.clear();
    }
    // kCancelled is what the chooser returns when the user closes it without a file.
    if (path == qorCD::kCancelled) {
        msgBox(this, QStringLiteral("你没有选中文件！"));
        return;
    }
    const collections::ProjectData::OpenResult opened = collections::ProjectData::Open(path);
    if (!opened.ok) {
        // A project that is gone is said plainly; anything there that cannot be opened is an error.
        const bool gone = opened.problem == platform::FileProblem::Missing;
        // A missing project gets a plain box, and any other failure a critical one.
        msgBox(this, opened.message, MsgButtons::Ok, gone ? MsgIcon::None : MsgIcon::Critical);
        return;
    }
    const collections::AlbumInfo& album = opened.album;
    // Each stored text is cut at its first NUL before it is shown.
    txtName->setText(upToNul(album.name));
    txtCreater->setText(upToNul(album.author));
    txtURL->setText(upToNul(album.url));
    txtURLLabel->setText(upToNul(album.urlLabel));
    setBoxText(txtZJJS, upToNul(album.introduction));

    // A text with fewer fields than written leaves the missing pictures empty, without a message.
    globals_.AvatarFile = upToNul(album.avatarFile);
    imgZZTX->clear();
    // A picture that cannot be shown only brings a message. Its path stays in globals_, so the
    // project still names it.
    if (!globals_.AvatarFile.isEmpty() && !loadPicture(imgZZTX, globals_.AvatarFile))
        msgBox(this, pictureNotShown(QStringLiteral("作者头像"), globals_.AvatarFile), MsgButtons::Ok, MsgIcon::Exclamation);
    globals_.AlbumThumbFile = upToNul(album.albumThumbFile);
    imgZJSLT->clear();
    if (!globals_.AlbumThumbFile.isEmpty() && !loadPicture(imgZJSLT, globals_.AlbumThumbFile))
        msgBox(this, pictureNotShown(QStringLiteral("合集介绍图"), globals_.AlbumThumbFile), MsgButtons::Ok,
               MsgIcon::Exclamation);
    // No item is selected after opening, so the item thumbnail starts blank.
    imgDSSLT->clear();

    {
        const QSignalBlocker b1(lstZJList), b2(lstDSLB);
        lstZJList->clear();
        lstDSLB->clear();
        QStringList records, entries;
        for (qsizetype i = 0; i < album.items.size(); ++i) {
            records << upToNul(album.items[i]);
            // Entries are numbered by position, from the record just cut at its NUL.
            entries << upToNul(collections::ProjectData::listEntryText(static_cast<int>(i), records.last()));
        }
        lstZJList->addItems(records);
        lstDSLB->addItems(entries);
    }
    ProjectFile = path;
    setCommandStates();
    // Reset last: the setText calls above emitted textChanged into changed(), and an opened
    // project must start unchanged.
    qorPmiChange = false;
}

bool DiyPage::saveProject()
{
    if (collections::trimSpaces(txtName->text()).isEmpty()) {
        msgBox(this, QStringLiteral("合集名称不能为空！"));
        return false;
    }
    const collections::AlbumInfo album = currentAlbum();
    // The first non-empty refusal is shown and nothing is written.
    for (const QString& refusal : {RecordChecks::album(album), album.codePageProblem()}) {
        if (!refusal.isEmpty()) {
            msgBox(this, refusal);
            return false;
        }
    }
    QString target = ProjectFile;
    if (target.isEmpty())
        target = qorCD::ShowSave(window(), kProjectFilter, QString(), settingFolder(settings_, FolderSettings::GCML), 1);
    // Only a refused place (SaveFailedMessage) asks for another place. Any other failure, or a
    // cancel, ends the save.
    for (;;) {
        if (target == qorCD::kCancelled) {
            msgBox(this, QStringLiteral("没有选定保存位置！"));
            return false;
        }
        const collections::ProjectData::SaveResult saved = collections::ProjectData::Save(target, album);
        if (saved.ok)
            break;
        if (saved.message != collections::ProjectData::SaveFailedMessage) {
            msgBox(this, saved.message);
            return false;
        }
        // The project stays open with its changes: the place says why it
        // takes nothing, and another is asked for.
        msgBox(this,
               platform::NamedText(saved.message + QLatin1Char('\n'))
                   .name(target)
                   .say(QStringLiteral("（%1）\n请另选一个保存位置。").arg(saved.detail)),
               MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("警告"));
        // The same file name is offered again, in the refused folder while it still exists,
        // otherwise in the GCML setting folder.
        target = qorCD::ShowSave(window(), kProjectFilter, QFileInfo(target).fileName(),
                                 otherPlaceFolder(target, FolderSettings::GCML), 1);
    }
    // The project now belongs to the place actually written, which may differ from the one it was
    // opened from.
    ProjectFile = target;
    msgBox(this, collections::ProjectData::SavedMessage, MsgButtons::Ok, MsgIcon::Information, kQuestionTitle);
    qorPmiChange = false;
    return true;
}

QString DiyPage::otherPlaceFolder(const QString& refused, FolderSettings::Folder setting) const
{
    const QString folder = QFileInfo(refused).absolutePath();
    return QFileInfo(folder).isDir() ? folder : settingFolder(settings_, setting);
}

// ---------------------------------------------------------------- build

void DiyPage::imgCreate_Click()
{
    // Ignores a click that reaches it while a build is still running.
    if (building_)
        return;
    // The project is taken once, here: what the run writes is what was checked.
    const collections::AlbumInfo album = currentAlbum();
    // The checks run in this order, and the first refusal ends the build before any question is
    // asked.
    for (const QString& refusal :
         {collections::CollectionWriter::CheckProject(album), RecordChecks::album(album), album.codePageProblem()}) {
        if (!refusal.isEmpty()) {
            msgBox(this, refusal);
            return;
        }
    }
    if (msgBox(this, QStringLiteral("是否要将当前工程编译生成mip合集文件？（是/否）"), MsgButtons::YesNo, MsgIcon::Information,
               kQuestionTitle, MsgDefault::Button2)
        != MsgResult::Yes)
        return;
    const QString filter = QStringLiteral("mip文件(*.mip)|*.mip");
    QString target = qorCD::ShowSave(window(), filter, QString(), settingFolder(settings_, FolderSettings::MIP), 1);
    // Repeats until the build succeeds, fails for another reason, or the chooser is cancelled,
    // which ends silently.
    while (target != qorCD::kCancelled) {
        const collections::CollectionWriter::Result result = build(album, target);
        if (result.ok) {
            msgBox(this, result.said);
            return;
        }
        if (!result.targetRefused) {
            msgBox(this, result.said, MsgButtons::Ok, MsgIcon::Exclamation);
            return;
        }
        // A place that cannot take the collection: another may.
        msgBox(this, platform::NamedText(result.said).say(QStringLiteral("\n请另选一个位置保存合集文件。")), MsgButtons::Ok,
               MsgIcon::Exclamation);
        target =
            qorCD::ShowSave(window(), filter, QFileInfo(target).fileName(), otherPlaceFolder(target, FolderSettings::MIP), 1);
    }
}

collections::CollectionWriter::Result DiyPage::build(const collections::AlbumInfo& album, const QString& target)
{
    // During the run only painting and timers go on: the page takes no input
    // and a second build cannot start.
    building_ = true;
    // Disabling the page and pumping events without user input keep clicks out during the long
    // write.
    setEnabled(false);
    auto paintOnly = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    const int n = static_cast<int>(album.items.size());
    PB->setMax(collections::CollectionWriter::progressMaximum(n));
    PB->setValue(0);
    const QRect page = rect();
    // Centred on the page but mapped into the host's coordinates, since the panel lives in the
    // progress host.
    picPB->move(mapTo(picPB->parentWidget(), page.center()) - QPoint(picPB->width() / 2, picPB->height() / 2));
    picPB->show();
    picPB->raise();
    paintOnly();
    const collections::CollectionWriter::Result result =
        collections::CollectionWriter::Write(album, target, [this, &paintOnly](int value, int maximum) {
            if (PB->Max() != maximum)
                PB->setMax(maximum);
            PB->setValue(value);
            paintOnly();
        });
    // The panel is hidden and the page restored whatever Write returned.
    picPB->hide();
    setEnabled(true);
    building_ = false;
    return result;
}

// ---------------------------------------------------------------- the item list

void DiyPage::selectItem(int i)
{
    {
        // Blocked so lstDSLB_Click runs once, directly, rather than again through followChoice.
        const QSignalBlocker blocker(lstDSLB);
        lstDSLB->setCurrentRow(i);
    }
    lstDSLB_Click();
}

void DiyPage::lstDSLB_Click()
{
    const int row = lstDSLB->currentRow();
    // -1 means no row is current, and then nothing is shown.
    if (row < 0)
        return;
    {
        const QSignalBlocker blocker(lstZJList);
        // The hidden list follows the same row, blocked so lstZJList_Click runs only once, below.
        lstZJList->setCurrentRow(row);
    }
    lstZJList_Click();
    // With an item selected, Modify and Delete become usable as well.
    for (QWidget* w : std::initializer_list<QWidget*>{imgSave, lblSave, imgCreate, lblCreate, imgReset, lblReset, imgAdd, lblAdd,
                                                      imgDSUpdate, lblDSUpdate, imgDSDelete, lblDSDelete, imgFileSelect})
        w->setEnabled(true);
}

void DiyPage::lstZJList_Click()
{
    const QListWidgetItem* current = lstZJList->currentItem();
    if (!current)
        return;
    const collections::ItemEntry entry = collections::ItemEntry::split(current->text());
    txtDSName->setText(entry.name);
    txtDSFile->setText(entry.file);
    setBoxText(txtDSJS, entry.introduction);
    // Kept even when the picture cannot be loaded, so re-adding or modifying still names it.
    globals_.ItemThumbFile = entry.thumbnail;
    if (entry.thumbnail.isEmpty())
        imgDSSLT->clear();
    else
        loadPicture(imgDSSLT, entry.thumbnail); // a picture that cannot be loaded leaves the last one
}

void DiyPage::lstDSLB_MouseMove(const QPoint& pos)
{
    QListWidgetItem* entry = lstDSLB->itemAt(pos);
    if (!entry)
        return; // off the entries the tip stays as it was
    const int i = lstDSLB->row(entry);
    // Only when the two lists have the same length does every entry have a record.
    if (i >= lstZJList->count())
        return;
    const QString tip = ItemLists::tipText(entry->text(), lstZJList->item(i)->text());
    lstDSLB->setToolTip(tip);
    entry->setToolTip(tip);
}

bool DiyPage::itemFieldsUsable()
{
    // The name is checked with spaces trimmed. The file only has to be non-empty.
    if (collections::trimSpaces(txtDSName->text()).isEmpty()) {
        msgBox(this, QStringLiteral("“名称”不能为空！"));
        return false;
    }
    if (txtDSFile->text().isEmpty()) {
        msgBox(this, QStringLiteral("“文件”不能为空！"));
        return false;
    }
    return true;
}

void DiyPage::imgAdd_Click()
{
    if (!itemFieldsUsable())
        return;
    const QString name = txtDSName->text();
    const QString file = txtDSFile->text();
    // The duplicate test runs on the records, by name and file.
    if (ItemLists::isListed(listTexts(lstZJList), name, file)) {
        msgBox(this, QStringLiteral("该单曲已经在列表当中，不需要重复添加！"));
        return;
    }
    const QString introduction = boxText(txtDSJS);
    if (const QString refusal = RecordChecks::itemFields(name, file, introduction, globals_.ItemThumbFile); !refusal.isEmpty()) {
        msgBox(this, refusal);
        return;
    }
    {
        const QSignalBlocker b1(lstZJList), b2(lstDSLB);
        lstZJList->addItem(ItemLists::record(name, file, introduction, globals_.ItemThumbFile));
        // Numbered by the count before adding, which is the new row's index.
        lstDSLB->addItem(ItemLists::displayEntry(lstDSLB->count(), name));
    }
    // Selecting the new row fills the fields from its record and switches Modify and Delete on.
    selectItem(lstDSLB->count() - 1);
    changed();
}

void DiyPage::imgDSUpdate_Click()
{
    if (lstZJList->currentRow() < 0) {
        msgBox(this, QStringLiteral("请选择要修改的单曲！"));
        return;
    }
    if (msgBox(this, QStringLiteral("是否要修改当前项内容？（是/否）"), MsgButtons::YesNo, MsgIcon::Information, kQuestionTitle,
               MsgDefault::Button2)
        != MsgResult::Yes)
        return;
    modifySelected();
}

void DiyPage::imgDSUpdate2()
{
    if (lstZJList->currentRow() < 0)
        return;
    // The same change as Modify without the question, doing nothing when no record row is current.
    modifySelected();
}

void DiyPage::modifySelected()
{
    if (!itemFieldsUsable())
        return;
    const QString name = txtDSName->text();
    const QString file = txtDSFile->text();
    const QString introduction = boxText(txtDSJS);
    if (const QString refusal = RecordChecks::itemFields(name, file, introduction, globals_.ItemThumbFile); !refusal.isEmpty()) {
        msgBox(this, refusal);
        return;
    }
    const int row = lstZJList->currentRow();
    // The display row falls back to the record row when lstDSLB has no current row.
    if (QListWidgetItem* entry = lstDSLB->item(lstDSLB->currentRow() >= 0 ? lstDSLB->currentRow() : row))
        entry->setText(ItemLists::renamedEntry(entry->text(), name));
    // The record is rebuilt from the boxes and the item thumbnail held in globals_.
    lstZJList->item(row)->setText(ItemLists::record(name, file, introduction, globals_.ItemThumbFile));
    changed();
}

void DiyPage::imgDSDelete_Click()
{
    if (lstZJList->currentRow() < 0)
        return;
    if (msgBox(this, QStringLiteral("是否要删除当前项内容？（是/否）"), MsgButtons::YesNo, MsgIcon::Information, kQuestionTitle,
               MsgDefault::Button2)
        != MsgResult::Yes)
        return;
    // The same row is taken from both lists, which are kept row for row.
    const int k = lstDSLB->currentRow() >= 0 ? lstDSLB->currentRow() : lstZJList->currentRow();
    {
        const QSignalBlocker b1(lstZJList), b2(lstDSLB);
        delete lstDSLB->takeItem(k);
        delete lstZJList->takeItem(k);
    }
    // A negative result means the list is now empty and nothing is selected.
    const int s = ItemLists::selectionAfterDelete(k, lstDSLB->count());
    if (s >= 0) {
        selectItem(s);
    } else {
        const QSignalBlocker b1(lstZJList), b2(lstDSLB);
        // No current row is left, so Modify and Delete find nothing to act on.
        lstDSLB->setCurrentRow(-1);
        lstZJList->setCurrentRow(-1);
    }
    changed();
}

void DiyPage::imgReset_Click()
{
    if (msgBox(this, QStringLiteral("是否添加空白单曲？（是/否）"), MsgButtons::YesNo) != MsgResult::Yes)
        return;
    txtDSName->clear();
    txtDSFile->clear();
    txtDSJS->clear();
    imgDSSLT->clear();
    {
        const QSignalBlocker b1(lstZJList), b2(lstDSLB);
        // An empty record, shown under the blank name until it is filled and modified.
        lstZJList->addItem(ItemLists::record({}, {}, {}, {}));
        lstDSLB->addItem(ItemLists::displayEntry(lstDSLB->count(), ItemLists::kBlankName));
    }
    selectItem(lstDSLB->count() - 1);
    changed();
}

void DiyPage::imgDSUp_Click()
{
    const int k = lstDSLB->currentRow();
    if (k <= 0 || k >= lstZJList->count())
        return;
    {
        const QSignalBlocker b1(lstZJList), b2(lstDSLB);
        // Take and reinsert one place up: k = 3 swaps rows 2 and 3, in both lists alike.
        lstDSLB->insertItem(k - 1, lstDSLB->takeItem(k));
        lstZJList->insertItem(k - 1, lstZJList->takeItem(k));
    }
    selectItem(k - 1);
    changed(); // the order is part of the project
}

void DiyPage::imgDSDown_Click()
{
    const int k = lstDSLB->currentRow();
    // The last row cannot move down, and both lists must have a row below.
    if (k < 0 || k + 1 >= lstDSLB->count() || k + 1 >= lstZJList->count())
        return;
    {
        const QSignalBlocker b1(lstZJList), b2(lstDSLB);
        lstDSLB->insertItem(k + 1, lstDSLB->takeItem(k));
        lstZJList->insertItem(k + 1, lstZJList->takeItem(k));
    }
    selectItem(k + 1);
    changed();
}

// ---------------------------------------------------------------- choosers

bool DiyPage::pathsStorable(const QStringList& paths)
{
    for (const QString& path : paths) {
        // The path is checked first, then the item name made from it.
        QString refusal = RecordChecks::itemValue(1, path);
        if (refusal.isEmpty())
            refusal = RecordChecks::itemValue(0, ItemLists::itemNameOfFile(path));
        if (!refusal.isEmpty()) {
            msgBox(this, platform::NamedText(refusal + QStringLiteral("\n")).name(path));
            // One refused path stops the whole batch, so nothing is added.
            return false;
        }
    }
    return true;
}

void DiyPage::appendItems(const QStringList& paths)
{
    QStringList records, entries;
    records.reserve(paths.size());
    entries.reserve(paths.size());
    // Numbering goes on from the entries already listed.
    int count = lstDSLB->count();
    for (const QString& path : paths) {
        const QString name = ItemLists::itemNameOfFile(path);
        records << ItemLists::fileRecord(name, path);
        entries << ItemLists::displayEntry(count++, name);
    }
    // Appended under blockers, so the selection and the item fields stay as they were.
    const QSignalBlocker b1(lstZJList), b2(lstDSLB);
    lstZJList->addItems(records);
    lstDSLB->addItems(entries);
}

void DiyPage::imgFileSelect_Click()
{
    const QString answer = qorCD::ShowOpen(window(), kMovieFilter, QString(), startFolder());
    if (answer == qorCD::kCancelled) {
        msgBox(this, QStringLiteral("没有选中文件！"));
        return;
    }
    const QStringList paths = qorCD::selectedPaths(answer);
    if (!pathsStorable(paths))
        return;
    // One file only fills the item fields. It joins the list through Add.
    if (paths.size() == 1) {
        txtDSName->setText(ItemLists::itemNameOfFile(paths.first()));
        txtDSFile->setText(paths.first());
        return;
    }
    if (msgBox(this, QStringLiteral("当前选中了多个视频，是否一次性加载？(是/否)"), MsgButtons::YesNo, MsgIcon::Question,
               kQuestionTitle)
        != MsgResult::Yes)
        return;
    appendItems(paths);
    changed();
}

QString DiyPage::chosenPicture(const QString& filter, const QString& cancelMessage)
{
    const QString answer = qorCD::ShowOpen(window(), filter, QString(), startFolder());
    if (answer == qorCD::kCancelled) {
        msgBox(this, cancelMessage);
        return {};
    }
    // Several files in the answer are refused, since a picture field holds one path.
    if (qorCD::selectedPaths(answer).size() != 1) {
        msgBox(this, QStringLiteral("一次只能选择一个图片文件，请重新选择！"));
        return {};
    }
    // With a single file the answer is that file's path.
    return answer;
}

bool DiyPage::pictureReadable(const QString& path)
{
    const QString problem = pictureProblem(path);
    if (!problem.isEmpty())
        msgBox(this, problem, MsgButtons::Ok, MsgIcon::Critical);
    return problem.isEmpty();
}

void DiyPage::imgDXSLTSelect_Click()
{
    const QString path = chosenPicture(kImageFilter, QStringLiteral("没有选中缩略图！"));
    // Empty means the message has already been shown.
    if (path.isEmpty())
        return;
    if (const QString refusal = RecordChecks::itemValue(3, path); !refusal.isEmpty()) {
        msgBox(this, refusal);
        return;
    }
    if (!pictureReadable(path))
        return;
    loadPicture(imgDSSLT, path); // a picture that cannot be shown is still named
    // Not marked as changed: the thumbnail enters the project only through Add or Modify.
    globals_.ItemThumbFile = path;
}

void DiyPage::imgDSSLT_Click()
{
    if (collections::trimSpaces(txtDSFile->text()).isEmpty()) {
        msgBox(this, QStringLiteral("请先选择或定位一个单曲再进行截图！"));
        return;
    }
    // ThumbMode and ShotFile tell the screenshot window what to capture from. Without a window
    // set, nothing opens.
    globals_.ThumbMode = QStringLiteral("DXSLT");
    globals_.ShotFile = txtDSFile->text();
    if (windows_.showScreenshot)
        windows_.showScreenshot();
}

void DiyPage::imgZJSLT_Click()
{
    const QString path = chosenPicture(kAlbumFilter, QStringLiteral("没有选中合集介绍图！"));
    if (path.isEmpty())
        return;
    // The last four characters, lower-cased, so ".FLV" counts as a movie.
    const QString type = path.right(4).toLower();
    if (type == QStringLiteral(".flv") || type == QStringLiteral(".swf")) {
        globals_.ThumbMode = QStringLiteral("ZJSLT");
        globals_.ShotFile = path;
        if (windows_.showScreenshot)
            windows_.showScreenshot();
    } else {
        if (const QString refusal = RecordChecks::albumValue(6, path); !refusal.isEmpty()) {
            msgBox(this, refusal);
            return;
        }
        if (!pictureReadable(path))
            return;
        loadPicture(imgZJSLT, path);
        globals_.AlbumThumbFile = path;
    }
    // Marked as changed in both cases, also when a movie was passed to the screenshot window.
    changed();
}

void DiyPage::imgSelectTX_Click()
{
    const QString path = chosenPicture(kImageFilter, QStringLiteral("没有选中缩略图！"));
    if (path.isEmpty())
        return;
    if (const QString refusal = RecordChecks::albumValue(5, path); !refusal.isEmpty()) {
        msgBox(this, refusal);
        return;
    }
    if (!pictureReadable(path))
        return;
    loadPicture(imgZZTX, path);
    globals_.AvatarFile = path;
    changed();
}

void DiyPage::imgPhoto_Click()
{
    // Marked as changed before the webcam opens, whether or not a picture is taken.
    changed();
    if (windows_.showWebcam)
        windows_.showWebcam();
}

void DiyPage::imgSaveAs_Click()
{
    const QString target = qorCD::ShowSave(window(), QStringLiteral("位图(*.bmp)|*.bmp"), QString(), startFolder(), 1);
    if (target == qorCD::kCancelled) {
        msgBox(this, QStringLiteral("你没有选择保存位置！"));
        return;
    }
    // Written whole or not at all: a failed save leaves no partial file.
    const QImage picture = imgZZTX->pixmap().toImage(); // the picture as loaded, not as stretched
    const QString failed = QStringLiteral("保存失败，请稍候尝试！");
    // Null when no avatar was loaded, and then nothing is written.
    if (picture.isNull()) {
        msgBox(this, failed, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    platform::WriteFailure failure;
    if (!PictureFiles::saveBmpAs(picture, target, &failure)) {
        msgBox(this,
               platform::NamedText(failed + QLatin1Char('\n'))
                   .name(target)
                   .say(QStringLiteral("（%1）").arg(platform::writeFailureText(failure))),
               MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    msgBox(this, QStringLiteral("头像文件保存成功！"));
}

void DiyPage::imgPLDR_Click()
{
    const QString answer = qorCD::ShowOpen(window(), kMovieFilter, QString(), startFolder());
    if (answer == qorCD::kCancelled) {
        msgBox(this, QStringLiteral("没有选中文件！"));
        return;
    }
    QStringList paths = qorCD::selectedPaths(answer); // several files: all of them, no question
    std::optional<QString> albumName;
    if (paths.size() == 1) {
        const QString chosen = paths.first();
        const QFileInfo info(chosen);
        const QString folder = info.absolutePath();
        // The listing is by the chosen name's last extension.
        const QString extension = BatchImport::listingExtension(info.fileName());
        // A name without an extension has no folder mates to list.
        const QStringList listing = extension.isEmpty() ? QStringList() : BatchImport::listFolder(folder, extension);
        QStringList names = listing;
        // The question comes only with at least two listed files. A lone listed file imports as it
        // is.
        if (listing.size() >= 2) {
            if (msgBox(this, QStringLiteral("当前目录下有多个视频，是否一次性全部加载？(是/否)"), MsgButtons::YesNo,
                       MsgIcon::Question, kQuestionTitle)
                == MsgResult::Yes) {
                // A numbered name takes its series and names the album. Any other name takes the
                // whole listing.
                const BatchImport::AllFiles all = BatchImport::takeAll(ItemLists::itemNameOfFile(chosen), listing);
                names = all.names;
                if (all.namesAlbum)
                    albumName = all.albumName;
            } else {
                names = {info.fileName()};
            }
        }
        // An empty listing keeps the chosen path as it was.
        if (!names.isEmpty()) {
            paths.clear();
            for (const QString& name : names)
                paths << ItemLists::joinPath(folder, name);
        }
    }
    // The whole batch is checked before any item is added.
    if (!pathsStorable(paths))
        return;
    appendItems(paths);
    // The album name changes only when a numbered series was taken.
    if (albumName)
        txtName->setText(*albumName);
    changed();
}

} // namespace mipo::app
