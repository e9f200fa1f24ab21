#include "app/download/DownloadToolsPage.h"

#include "app/settings/AppSettings.h"
#include "app/window/qorCD.h"
#include "app/window/PageWidgets.h"
#include "app/window/Skin.h"
#include "app/window/SkinButton.h"
#include "controls/cSubclass.h"
#include "platform/AppPaths.h"
#include "platform/BackgroundJob.h"
#include "platform/Http.h"
#include "platform/MessageBox.h"
#include "platform/SiteRoot.h"
#include "platform/Twips.h"
#include "platform/WrittenFile.h"
#include "platform/gui/WindowProc.h"
#include "platform/media/WebPane.h"
#include "web/DownloadListBuilder.h"
#include "web/PageParser.h"
#include "web/PlayAddressList.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace mipo::app {

namespace {

bool blank(const QString& text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

// Two texts that name one address: the box's spaces around it do not count.
bool sameAddress(const QString& a, const QString& b)
{
    return a.trimmed() == b.trimmed();
}

bool namesAddress(const QStringList& addresses, const QString& address)
{
    return std::any_of(addresses.cbegin(), addresses.cend(), [&address](const QString& a) { return sameAddress(a, address); });
}

// A file, or a link to one, stands at the path.
bool downloaded(const QString& path)
{
    return platform::writeTarget(path).exists;
}

} // namespace

DownloadToolsPage::DownloadToolsPage(platform::WebPaneFactory& panes, const AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , refusals_(std::make_unique<AddressBox>())
    , parseFailures_(std::make_unique<AddressBox>())
    , parseJob_(std::make_unique<platform::BackgroundJob>())
    , listJob_(std::make_unique<platform::BackgroundJob>())
{
    setObjectName(QStringLiteral("picXZFZGJ"));
    setGeometry(platform::pxRect(0, 0, 11640, 7455));
    paintPageColour(this);

    QGroupBox* f = makeFrame(1, QStringLiteral("游戏/视频地址解析"), this, platform::pxRect(120, 60, 11400, 7260));
    paintPageColour(f);
    const struct {
        const char* name;
        QString caption;
        QRect geometry;
        bool ticked;
    } boxes[] = {
        {"chkMLSave", QStringLiteral("自动以默认名称保存到默认下载目录"), platform::pxRect(240, 1200, 4200, 300), false},
        {"chkJS", QStringLiteral("监视剪贴板，自动粘贴网址"), platform::pxRect(4680, 1200, 3300, 300), false},
        {"chkZJXZ", QStringLiteral("直接下载，无需单击“下载”按钮"), platform::pxRect(240, 1560, 4200, 300), false},
        {"chkAll", QStringLiteral("下载所有视频分段"), platform::pxRect(4680, 1560, 3300, 300), true},
        {"chkJoin", QStringLiteral("合并分段视频"), platform::pxRect(8160, 1560, 2400, 300), true},
    };
    for (const auto& b : boxes)
        paintPageColour(makeCheckBox(QString::fromLatin1(b.name), b.caption, f, b.geometry, b.ticked));
    f->findChild<QCheckBox*>(QStringLiteral("chkJoin"))->hide();
    chkMLSave = f->findChild<QCheckBox*>(QStringLiteral("chkMLSave"));
    chkJS = f->findChild<QCheckBox*>(QStringLiteral("chkJS"));
    chkZJXZ = f->findChild<QCheckBox*>(QStringLiteral("chkZJXZ"));
    chkAll = f->findChild<QCheckBox*>(QStringLiteral("chkAll"));
    connect(chkMLSave, &QCheckBox::toggled, this, &DownloadToolsPage::chkMLSave_Click);
    connect(chkZJXZ, &QCheckBox::toggled, this, &DownloadToolsPage::chkZJXZ_Click);
    connect(chkJS, &QCheckBox::toggled, this, &DownloadToolsPage::chkJS_Click);

    buildParserControls(f);

    WebBrowserFLV = panes.create(QStringLiteral("WebBrowserFLV"), f);
    WebBrowserFLV->setGeometry(platform::pxRect(2940, 5640, 825, 285));
    connect(WebBrowserFLV, &platform::WebPane::NavigateError, this, &DownloadToolsPage::WebBrowserFLV_NavigateError);

    // The clipboard's text goes into the box after the notification is done
    // with, so that a parse never runs inside the window's message handling.
    clipboardTimer_ = new QTimer(this);
    clipboardTimer_->setSingleShot(true);
    clipboardTimer_->setInterval(0);
    connect(clipboardTimer_, &QTimer::timeout, this, &DownloadToolsPage::takeClipboardText);
}

DownloadToolsPage::~DownloadToolsPage()
{
    objSC.reset();
    // What the fetches would still hand over needs the widgets.
    parseJob_->stopAndWait();
    listJob_->stopAndWait();
}

void DownloadToolsPage::buildParserControls(QWidget* f)
{
    makeLabel(QStringLiteral("游戏/视频网址："), f, platform::pxRect(240, 480, 1500, 255))
        ->setObjectName(QStringLiteral("Label3"));
    txtPlayUrl = new QComboBox(f);
    txtPlayUrl->setObjectName(QStringLiteral("txtPlayUrl"));
    txtPlayUrl->setEditable(true);
    // The list only offers addresses; what is typed stays out of it, and no
    // completion fills in text the user did not type.
    txtPlayUrl->setInsertPolicy(QComboBox::NoInsert);
    txtPlayUrl->setCompleter(nullptr);
    // The box takes any text whole: one that is too long to be an address
    // is refused when it would be parsed, never cut and sent in part.
    txtPlayUrl->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    txtPlayUrl->setGeometry(platform::pxRect(1740, 420, 6480, 330));
    txtPlayUrl->setToolTip(QStringLiteral("直接把有视频或小游戏的网址粘贴到这里即可解析（不保证所有网址都能解析）"));
    txtPlayUrl->installEventFilter(this);
    connect(txtPlayUrl, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // A chosen entry shown in full: the choice follows and keeps only
        // its address, which is what may start a parse.
        const int i = txtPlayUrl->currentIndex();
        if (i >= 0 && text == txtPlayUrl->itemText(i) && web::EntryAddress(text))
            return;
        txtPlayUrl_Change();
    });
    connect(txtPlayUrl, &QComboBox::activated, this, [this](int) { txtPlayUrl_Click(); });

    cmdGO = new SkinButton(SkinButton::Look::Command, QStringLiteral("解析"), f);
    cmdGO->setObjectName(QStringLiteral("cmdGO"));
    cmdGO->setGeometry(platform::pxRect(8340, 398, 975, 375));
    cmdGO->hide();
    connect(cmdGO, &QAbstractButton::clicked, this, &DownloadToolsPage::cmdGO_Click);

    makeLabel(QStringLiteral("密码："), f, platform::pxRect(8400, 480, 600, 255))->setObjectName(QStringLiteral("Label27"));
    txtPsd = makeLineEdit(QStringLiteral("txtPsd"), QStringLiteral("默认值"), f, platform::pxRect(9000, 420, 2160, 330));
    txtPsd->setToolTip(QStringLiteral("无需输入，极少数有加密网页需输入密码"));

    lblRead = makeLabel(QString(), f, platform::pxRect(1740, 840, 6480, 255));
    lblRead->setObjectName(QStringLiteral("lblRead"));

    makeLabel(QStringLiteral("游戏/视频名称："), f, platform::pxRect(240, 2100, 1500, 255))
        ->setObjectName(QStringLiteral("Label6"));
    txtFlvName = makeLineEdit(QStringLiteral("txtFlvName"), QString(), f, platform::pxRect(1740, 2040, 6480, 330));
    txtFlvName->setReadOnly(true);
    txtFlvName->setToolTip(QStringLiteral("默认视频名称"));

    cmdLoad = new SkinButton(SkinButton::Look::Command, QStringLiteral("下载"), f);
    cmdLoad->setObjectName(QStringLiteral("cmdLoad"));
    cmdLoad->setGeometry(platform::pxRect(8400, 2018, 975, 375));
    cmdLoad->setToolTip(QStringLiteral("单击下载解析视频"));
    connect(cmdLoad, &QAbstractButton::clicked, this, &DownloadToolsPage::cmdLoad_Click);

    makeLabel(QStringLiteral("所有地址列表："), f, platform::pxRect(240, 2640, 1500, 255))
        ->setObjectName(QStringLiteral("Label4"));
    txtFlvUrlT = new QListWidget(f);
    txtFlvUrlT->setObjectName(QStringLiteral("txtFlvUrlT"));
    txtFlvUrlT->setGeometry(platform::pxRect(240, 2940, 10920, 2520));
    txtFlvUrlT->viewport()->setMouseTracking(true);
    txtFlvUrlT->viewport()->installEventFilter(this);
    connect(txtFlvUrlT, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            txtFlvUrlT_Click();
    });

    txtFlvUrlTD = new QPlainTextEdit(f);
    txtFlvUrlTD->setObjectName(QStringLiteral("txtFlvUrlTD"));
    txtFlvUrlTD->setReadOnly(true);
    txtFlvUrlTD->setGeometry(platform::pxRect(240, 5640, 2520, 735));
    txtFlvUrlTD->hide();

    txtFlvUrl = new QListWidget(f);
    txtFlvUrl->setObjectName(QStringLiteral("txtFlvUrl"));
    txtFlvUrl->setGeometry(platform::pxRect(4080, 5640, 3600, 735));
    for (const char* path : {"/download/mipoview.rar", "/download/mipoview_flv.rar", "/download/mipoview_swf.rar"})
        txtFlvUrl->addItem(platform::SiteRoot() + QLatin1String(path));
    txtFlvUrl->hide();
    connect(txtFlvUrl, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            txtFlvUrl_Click();
    });

    txtMS = new QPlainTextEdit(f);
    txtMS->setObjectName(QStringLiteral("txtMS"));
    txtMS->setGeometry(platform::pxRect(7800, 5640, 3360, 735));
    txtMS->hide();
}

void DownloadToolsPage::blankPanes()
{
    WebBrowserFLV->Navigate(QStringLiteral("about:blank"));
}

void DownloadToolsPage::setPlayUrl(const QString& text)
{
    // The same text again changes nothing in the box, but is handed over all the same.
    if (text == txtPlayUrl->currentText())
        txtPlayUrl_Change();
    else
        txtPlayUrl->setEditText(text);
}

QString DownloadToolsPage::playUrl() const
{
    return txtPlayUrl->currentText();
}

void DownloadToolsPage::cmdGO_Click()
{
    if (stopped_)
        return;
    const QString address = txtPlayUrl->currentText();
    if (address.size() > MaxAddressLength) {
        platform::msgBox(
            this,
            QStringLiteral("网址太长（%1 个字符），无法解析：网址最多 %2 个字符。").arg(address.size()).arg(MaxAddressLength));
        return;
    }
    // An address already on its way (a second Enter, the same text copied
    // twice, the typing that started its parse followed by Enter, handed
    // over again while it waits or its download runs) is parsed once,
    // downloaded once.
    if (takes_.state(address, clock_()) != AddressTakes::State::Settled)
        return;
    if (pendingParses_.size() >= MaxWaitingParses) {
        refuseWaiting(address);
        return;
    }
    if (!parsesUnderWay() && hooks_.holdFailureReports)
        hooks_.holdFailureReports(true);
    ++runAddresses_;
    takes_.parseBegins(address);
    // An address handed over while a parse is on its way (the clipboard,
    // the online page, Enter) waits for it: both would write the same boxes.
    pendingParses_.append(address);
    if (!parsing_)
        parseNext();
}

// A box that names addresses: addresses said while it is open (a burst of
// copies, the site's command) join the list it shows, each once, instead of
// each raising a box of its own over it.
class DownloadToolsPage::AddressBox {
public:
    // What the box says of the addresses named so far.
    using Words = std::function<platform::NamedText(const QStringList& addresses)>;

    // Names the addresses in the box that is open, or in a new one, which
    // this waits for.
    void say(const QObject* owner, const QStringList& addresses, const Words& words)
    {
        for (const QString& address : addresses) {
            if (!namesAddress(named_, address))
                named_.append(address);
        }
        if (text_) {
            text_->setText(words(named_));
            return;
        }
        text_ = std::make_unique<platform::MsgText>(words(named_));
        platform::MsgRequest request;
        request.growingText = text_.get();
        request.owner = owner;
        platform::MessageBoxes::current().ask(request);
        text_.reset();
        named_.clear();
    }

private:
    QStringList named_;
    std::unique_ptr<platform::MsgText> text_;
};

namespace {

platform::NamedText addressLines(const QStringList& addresses)
{
    QList<platform::NamedText> lines;
    for (const QString& address : addresses)
        lines << platform::NamedText().name(address);
    return platform::listLines(lines, platform::Listed::Addresses);
}

} // namespace

void DownloadToolsPage::refuseWaiting(const QString& address)
{
    refusals_->say(this, {address}, [](const QStringList& refused) {
        return platform::NamedText(QStringLiteral("已有 %1 个网址在等待解析，").arg(MaxWaitingParses)
                                   + (refused.size() == 1 ? QStringLiteral("这个网址没有加入：\n")
                                                          : QStringLiteral("这些网址没有加入：\n")))
            .add(addressLines(refused));
    });
}

void DownloadToolsPage::endParseRun()
{
    if (hooks_.holdFailureReports)
        hooks_.holdFailureReports(false);
    const QStringList failed = std::exchange(runFailures_, {});
    const bool alone = std::exchange(runAddresses_, 0) == 1;
    if (failed.isEmpty())
        return;
    parseFailures_->say(this, failed, [alone](const QStringList& named) {
        // A lone address typed is the one the user knows.
        if (alone && named.size() == 1)
            return platform::NamedText(web::parser_text::Failed);
        return platform::NamedText(named.size() == 1 ? QStringLiteral("很抱歉，暂时无法解析这个网址：\n")
                                                     : QStringLiteral("很抱歉，暂时无法解析这些网址：\n"))
            .add(addressLines(named));
    });
}

bool DownloadToolsPage::fillingPlayList() const
{
    return listJob_->running();
}

void DownloadToolsPage::parseNext()
{
    if (pendingParses_.isEmpty() || stopped_)
        return;
    parsing_ = true;
    const QString address = pendingParses_.takeFirst();
    parsedAddress_ = address;
    lblRead->setText(web::parser_text::Busy);
    // Disabling the box would hand its focus to the next widget in the
    // chain (the password box), where keys typed meanwhile would land: the
    // page itself, which takes no keys, holds it instead. It comes back to
    // the box afterwards unless the user has gone elsewhere meanwhile, so
    // that typing goes on where it was.
    boxHadFocus_ = txtPlayUrl->hasFocus();
    focusWhileParsing_ = nullptr;
    if (!blank(address)) {
        if (boxHadFocus_)
            setFocus(Qt::OtherFocusReason);
        txtPlayUrl->setEnabled(false);
        focusWhileParsing_ = window()->focusWidget();
    }
    const web::ParseRequest request{address, txtPsd->text()};
    parseJob_->start([this, request](const platform::BackgroundJob::Context& c) {
        web::ParserHooks hooks;
        hooks.fetchPage = [&c](const QString& url) { return platform::GetHtml(url, platform::PageTimeouts, c.stop); };
        hooks.redirectTarget = [&c](const QString& url) {
            return platform::GetRedirectUrl(url, platform::RedirectTimeouts, c.stop);
        };
        hooks.notice = [this, &c](const QString& text) {
            c.deliver([this, text] {
                parseReports_.append(text);
                takeParseReports();
            });
        };
        web::ParseResult result = web::ParsePageAddress(request, hooks);
        c.deliver([this, result = std::move(result)] {
            parseReports_.append(result);
            takeParseReports();
        });
    });
}

void DownloadToolsPage::takeParseReports()
{
    if (takingReports_)
        return; // the loop below takes it once the box in front is closed
    takingReports_ = true;
    while (!parseReports_.isEmpty()) {
        const std::variant<QString, web::ParseResult> report = parseReports_.takeFirst();
        if (const QString* notice = std::get_if<QString>(&report))
            platform::msgBox(this, *notice);
        else
            finishParse(std::get<web::ParseResult>(report));
    }
    takingReports_ = false;
}

void DownloadToolsPage::finishParse(const web::ParseResult& result)
{
    apply(result);
    // The window's own focus widget: a download window shown by the parse may
    // have taken the activation, which comes back from the window manager later.
    if (boxHadFocus_ && txtPlayUrl->isEnabled() && window()->focusWidget() == focusWhileParsing_)
        txtPlayUrl->setFocus(Qt::OtherFocusReason);
    parsing_ = false;
    takes_.parseEnded(parsedAddress_, clock_());
    parseNext();
    if (!parsesUnderWay())
        endParseRun();
}

void DownloadToolsPage::stopNetworkWork()
{
    stopped_ = true;
    pendingParses_.clear();
    parseReports_.clear();
    parseJob_->stopAndWait();
    listJob_->stopAndWait();
    if (parsing_ && !takingReports_) {
        parsing_ = false;
        lblRead->clear();
        txtPlayUrl->setEnabled(true);
    }
}

void DownloadToolsPage::apply(const web::ParseResult& r)
{
    using Outcome = web::ParseResult::Outcome;
    lblRead->clear();
    switch (r.outcome) {
    case Outcome::EmptyAddress: break;
    case Outcome::SiteRule:
        resultAddress_ = parsedAddress_;
        txtFlvUrlT->clear();
        txtFlvUrlT->addItems(r.downloadAddresses);
        txtFlvUrlTD->setPlainText(r.chosenAddress);
        txtFlvName->setText(r.name);
        break;
    case Outcome::GenericRule:
        resultAddress_ = parsedAddress_;
        txtFlvUrl->clear();
        txtFlvUrl->addItems(r.rawAddresses);
        txtFlvName->setText(r.name);
        txtFlvUrlT->clear();
        txtFlvUrlT->addItems(r.downloadAddresses);
        if (txtFlvUrlT->count() > 0) {
            if (txtFlvUrlT->count() > 1)
                chkAll->setChecked(true);
            // Through the lists' click behaviour: both select their first
            // entry and the chosen address is the first download address.
            txtFlvUrl->setCurrentRow(0);
            txtFlvUrlT_Click();
        }
        break;
    case Outcome::MultiFileRefused:
    case Outcome::Failed:
        txtFlvUrl->clear();
        txtFlvUrlT->clear();
        txtFlvUrlTD->setPlainText(QString());
        txtFlvName->clear();
        break;
    }
    txtPlayUrl->setEnabled(true);
    // A parse that failed is said with the others of its run, once it has ended.
    if (r.outcome == Outcome::Failed)
        runFailures_.append(parsedAddress_);
    else if (!r.message.isEmpty())
        platform::msgBox(this, r.message);
    if (r.outcome == Outcome::SiteRule || r.outcome == Outcome::GenericRule) {
        cmdLoad->setEnabled(true);
        if (chkZJXZ->isChecked()) {
            if (r.outcome == Outcome::GenericRule)
                chkAll->setChecked(true);
            cmdLoad_Click();
        }
    }
}

void DownloadToolsPage::appendLog(const QString& line)
{
    txtMS->moveCursor(QTextCursor::End);
    txtMS->insertPlainText(line);
}

void DownloadToolsPage::cmdLoad_Click()
{
    // Every way out leaves no set in preparation.
    struct SetBack {
        int& value;
        ~SetBack() { value = 0; }
    } setBack{qorDI_};

    const int count = txtFlvUrlT->count();
    if (count == 1 && chkAll->isChecked())
        chkAll->setChecked(false);
    const bool segments = chkAll->isChecked() && count > 1;
    QString address;
    if (segments) {
        qorDI_ = 1;
        address = txtFlvUrlT->item(0)->text();
    } else {
        address = txtFlvUrlTD->toPlainText();
    }
    const QString extension = web::AddressExtension(address);
    // The name comes from a web page: it must not climb out of the folder,
    // name something else than a file, or grow longer than a file system
    // takes once the segment number, the type and the download's own
    // ending are added.
    const QString baseName = web::SaveName(txtFlvName->text(), address, segments ? count : 1);
    const QString name = segments ? baseName + QStringLiteral("_01") : baseName;
    if (count == 0) {
        platform::msgBox(this, QStringLiteral("请先解析有效地址！"));
        return;
    }
    if (!chkAll->isChecked() && address.isEmpty()) {
        platform::msgBox(this, QStringLiteral("下载文件地址及文件名不能为空！"));
        return;
    }

    const int index = web::FileTypeIndex(extension);
    const QString defaultName = web::DefaultName(name, extension);
    QString folder;
    const QString folderText = settings_.folderText(FolderSettings::XZML);
    if (!folderText.isEmpty()) {
        folder = platform::AppPaths::expand(folderText);
        if (!QFileInfo::exists(folder))
            QDir().mkdir(folder);
    }
    // Without a download folder there is no default path: the file goes
    // where the save dialog says, never to the top of the file system.
    const QString defaultPath = folder.isEmpty() ? QString() : web::DefaultPath(folder, name, extension);

    QString target;
    bool continuing = false;
    // Only a file there counts as downloaded; anything else in its place (a
    // folder, a FIFO, a link to nothing) the download window names for what
    // it is, and leaves as it is.
    if (!defaultPath.isEmpty() && downloaded(defaultPath)) {
        if (!segments) {
            platform::msgBox(this, platform::NamedText::fill(QStringLiteral("下载文件已经存在于“%1”目录下！"), {folder}));
            return;
        }
        if (web::AllSegmentsExist(defaultPath, count)) {
            platform::msgBox(this, QStringLiteral("全部分段下载文件都已经存在，无需再下载！"));
            return;
        }
        if (platform::msgBox(this, QStringLiteral("部分分段视频还未下载，是否继续下载？（是/否)"), platform::MsgButtons::YesNo,
                             platform::MsgIcon::Question)
            != platform::MsgResult::Yes)
            return;
        target = defaultPath;
        continuing = true;
        if (hooks_.clearJoinerList)
            hooks_.clearJoinerList();
    }
    bool chosenInDialog = false;
    if (!continuing) {
        if (chkMLSave->isChecked() && !defaultPath.isEmpty()) {
            target = defaultPath;
        } else {
            target = qorCD::ShowSave(window(), web::SaveFilter(), defaultName, folder, index);
            chosenInDialog = true;
        }
    }
    qorDN_ = target;
    if (target == qorCD::kCancelled) {
        platform::msgBox(this, QStringLiteral("请选择要保存文件的位置！"));
        return;
    }
    // The dialog asked before replacing the path it answered; a file at the
    // path with the type's extension added was never agreed to.
    bool agreedToReplace = chosenInDialog && downloaded(target);
    if (chosenInDialog) {
        const QString typed = target;
        target = web::ChosenTarget(typed, extension);
        if (target != typed) {
            agreedToReplace = false;
            if (!segments && downloaded(target)) {
                const QString there = QFileInfo(target).absolutePath();
                platform::msgBox(this, platform::NamedText::fill(QStringLiteral("下载文件已经存在于“%1”目录下！"), {there}));
                return;
            }
        }
        qorDN_ = target;
        // A name typed close to the file system's limit leaves no room for
        // the ending a file has while it arrives: better said now than as a
        // failure once it has been fetched.
        if (!web::FitsWhileArriving(target, segments ? count : 1)) {
            platform::msgBox(this, QStringLiteral("文件名太长，请换一个短一些的文件名后再下载！"));
            return;
        }
    }

    // The save dialog asked before a file there is replaced: the user's yes
    // is handed on, as the download window otherwise keeps the old file.
    const QString list = segments ? web::SegmentSetList(
                             [this] {
                                 QStringList all;
                                 for (int i = 0; i < txtFlvUrlT->count(); ++i)
                                     all << txtFlvUrlT->item(i)->text();
                                 return all;
                             }(),
                             target)
                                  : web::SingleFileList(address, target, agreedToReplace);
    qorDI_ = 0;
    if (hooks_.showDownLoad) {
        // Its page's address is not parsed again while the download runs.
        const QString page = resultAddress_;
        takes_.downloadBegins(page);
        hooks_.showDownLoad(list, [self = QPointer<DownloadToolsPage>(this), page] {
            if (self)
                self->takes_.downloadEnded(page, self->clock_());
        });
    }
}

void DownloadToolsPage::txtPlayUrl_Change()
{
    if (web::StartsParseByItself(txtPlayUrl->currentText()))
        cmdGO_Click();
}

void DownloadToolsPage::txtPlayUrl_Click()
{
    if (const std::optional<QString> address = web::EntryAddress(txtPlayUrl->currentText()))
        setPlayUrl(*address);
}

void DownloadToolsPage::txtPlayUrl_GotFocus()
{
    if (!settings_.netOnline() || txtPlayUrl->count() > 0 || listJob_->running() || stopped_)
        return;
    listJob_->start([this](const platform::BackgroundJob::Context& c) {
        const std::optional<web::ServiceRecords> records =
            web::FetchServiceReply(web::Service::PlayList, platform::PageTimeouts, c.stop);
        QStringList entries = records ? web::PlayListEntries(*records) : QStringList();
        c.deliver([this, entries = std::move(entries)] { fillPlayList(entries); });
    });
}

void DownloadToolsPage::fillPlayList(const QStringList& entries)
{
    // Nothing came: the next focus asks again.
    if (entries.isEmpty() || txtPlayUrl->count() > 0)
        return;
    // The text in the box is the user's (or the clipboard's), maybe typed
    // while the list was on its way: the list arrives beside it and changes
    // nothing there.
    const QString typed = txtPlayUrl->currentText();
    const int cursor = txtPlayUrl->lineEdit() ? txtPlayUrl->lineEdit()->cursorPosition() : 0;
    const QSignalBlocker block(txtPlayUrl);
    txtPlayUrl->clear();
    txtPlayUrl->addItems(entries);
    txtPlayUrl->setCurrentIndex(-1);
    txtPlayUrl->setEditText(typed);
    if (txtPlayUrl->lineEdit())
        txtPlayUrl->lineEdit()->setCursorPosition(cursor);
}

void DownloadToolsPage::txtPlayUrl_KeyPress(int KeyAscii)
{
    if (KeyAscii == 13)
        cmdGO_Click();
}

void DownloadToolsPage::chkJS_Click()
{
    if (!chkJS->isChecked()) {
        stopClipboardWatch();
        return;
    }
    if (objSC)
        return;
    QWidget* main = window();
    watchedWindow_ = main;
    platform::WindowProc::watchClipboard(main, true);
    objSC = std::make_unique<controls::cSubclass>();
    connect(objSC.get(), &controls::cSubclass::MsgCome, this, &DownloadToolsPage::objSC_MsgCome);
    objSC->AddWindowMsgs(main);
}

void DownloadToolsPage::stopClipboardWatch()
{
    if (objSC) {
        objSC->DeleteWindowMsg(watchedWindow_);
        objSC.reset();
    }
    if (watchedWindow_)
        platform::WindowProc::watchClipboard(watchedWindow_, false);
    watchedWindow_ = nullptr;
    clipboardTimer_->stop();
}

void DownloadToolsPage::objSC_MsgCome(bool bBefore, bool& /*bHandled*/, qint32& /*lReturn*/, QWidget*& /*lng_hWnd*/, qint32& uMsg,
                                      qint32& /*wParam*/, qint32& /*lParam*/)
{
    if (!bBefore || static_cast<quint32>(uMsg) != platform::wm::DrawClipboard)
        return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText())
        return;
    clipboardText_ = mime->text();
    clipboardTimer_->start();
}

void DownloadToolsPage::takeClipboardText()
{
    setPlayUrl(clipboardText_);
}

void DownloadToolsPage::chkMLSave_Click()
{
    if (chkMLSave->isChecked())
        chkAll->setChecked(true);
}

void DownloadToolsPage::chkZJXZ_Click()
{
    if (chkZJXZ->isChecked())
        chkAll->setChecked(true);
}

void DownloadToolsPage::txtFlvUrl_Click()
{
    const int row = txtFlvUrl->currentRow();
    if (row < 0)
        return;
    if (txtFlvUrl->count() == txtFlvUrlT->count()) {
        if (txtFlvUrlT->currentRow() != row)
            txtFlvUrlT->setCurrentRow(row);
        txtFlvUrlT_Click();
    } else {
        txtFlvUrlTD->setPlainText(txtFlvUrl->item(row)->text());
    }
}

void DownloadToolsPage::txtFlvUrlT_Click()
{
    const int row = txtFlvUrlT->currentRow();
    if (row < 0 || txtFlvUrlT->count() != txtFlvUrl->count())
        return;
    if (txtFlvUrl->currentRow() != row)
        txtFlvUrl->setCurrentRow(row);
    txtFlvUrlTD->setPlainText(txtFlvUrlT->item(row)->text());
}

void DownloadToolsPage::txtFlvUrlT_MouseMove(const QPoint& pos)
{
    if (!txtFlvUrlT->viewport()->rect().contains(pos) || txtFlvUrlT->count() == 0)
        return;
    // Below the last entry the nearest entry is the last one.
    const QModelIndex at = txtFlvUrlT->indexAt(pos);
    const int row = at.isValid() ? at.row() : txtFlvUrlT->count() - 1;
    txtFlvUrlT->setToolTip(txtFlvUrlT->item(row)->text());
}

void DownloadToolsPage::WebBrowserFLV_NavigateError(const QString& url)
{
    for (int row = 0; row < txtFlvUrlT->count(); ++row) {
        if (txtFlvUrlT->item(row)->text() == url) {
            txtFlvUrlT->setCurrentRow(row);
            return;
        }
    }
}

bool DownloadToolsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtPlayUrl) {
        if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            txtPlayUrl_GotFocus();
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                txtPlayUrl_KeyPress(13);
        }
    } else if (watched == txtFlvUrlT->viewport() && event->type() == QEvent::MouseMove) {
        txtFlvUrlT_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mipo::app
