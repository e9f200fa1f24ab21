// The settings page: boss key, folders and file associations.
#include "app/settings/SettingsPage.h"

#include "app/window/Skin.h"
#include "app/window/SkinButton.h"
#include "app/window/qorCD.h"
#include "app/settings/AppSettings.h"
#include "app/settings/BossKeySettings.h"
#include "app/settings/BossKeyText.h"
#include "app/settings/FileAssociations.h"
#include "app/settings/XdgAssociations.h"
#include "app/window/PageWidgets.h"
#include "app/window/Skin.h"
#include "app/window/SkinButton.h"
#include "app/window/qorCD.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/Twips.h"
#include "platform/gui/HotKey.h"
#include "platform/gui/HotKeyQueue.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <tuple>

namespace mipo::app {

using platform::msgBox;
using platform::MsgButtons;
using platform::MsgDefault;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// Turns every key press in the capture box into a KeyDown call; Tab still
// moves the focus on.
class KeyCapture : public QObject {
public:
    KeyCapture(QLineEdit* box, std::function<void(int, int)> keyDown)
        : QObject(box)
        , keyDown_(std::move(keyDown))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Keep Alt+letter and the like from being taken as shortcuts.
            event->accept();
            return true;
        }
        keyDown_(BossKeyText::virtualKeyFromQt(key->key(), key->modifiers()),
                 BossKeyText::shiftMaskFromQt(key->key(), key->modifiers()));
        return true;
    }

private:
    std::function<void(int, int)> keyDown_;
};

SkinButton* commandButton(const QString& name, const QString& caption, QWidget* parent, const QRect& geometry)
{
    auto* b = new SkinButton(SkinButton::Look::Command, caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    return b;
}

constexpr FolderSettings::Folder kFolders[] = {FolderSettings::GCML, FolderSettings::MIP, FolderSettings::XZML,
                                               FolderSettings::ZDONE};

} // namespace

SettingsPage::SettingsPage(AppSettings& settings, QObject* hotKeyWindow, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , hotKey_(platform::HotKey::create())
{
    setObjectName(QStringLiteral("picXTSZ"));
    setGeometry(platform::pxRect(0, 0, 11640, 7455));
    paintPageColour(this);
    // A press reaches the wait loop the way the system's hot-key message would.
    connect(hotKey_.get(), &platform::HotKey::pressed, this,
            [hotKeyWindow](int id) { platform::HotKeyQueue::post(hotKeyWindow, id); });
    build();

    // The folder boxes and the settings object say the same: what the user
    // types is the folder in use; what start-up reads shows in the box. A
    // box marked as not stored is the one exception: it keeps what the user
    // typed while the folder stored before stays in use.
    for (FolderSettings::Folder folder : kFolders) {
        QLineEdit* box = folderBox(folder);
        connect(box, &QLineEdit::textChanged, this, [this, folder] { useBoxText(folder); });
    }
    connect(&settings_, &AppSettings::folderChanged, this, [this](FolderSettings::Folder folder) {
        QLineEdit* box = folderBox(folder);
        if (!unstored_[folder] && box->text() != settings_.folderText(folder))
            box->setText(settings_.folderText(folder));
    });
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::build()
{
    QGroupBox* boss = makeFrame(0, QStringLiteral("老板键—默认设置"), this, platform::pxRect(120, 60, 11400, 1080));
    chkShowLBJ = makeCheckBox(QStringLiteral("chkShowLBJ"), QStringLiteral("在标题栏显示老板键信息"), boss,
                              platform::pxRect(6600, 420, 3600, 300), true);

    QGroupBox* library =
        makeFrame(5, QStringLiteral("绿色小合集-默认加载目录设置"), this, platform::pxRect(120, 1260, 11400, 1740));
    const QStringList fixed = FolderSettings::fixedLibraryTexts();
    makeLabel(QStringLiteral("默认目录-01："), library, platform::pxRect(240, 360, 1440, 255));
    makeLineEdit(QStringLiteral("txtGD01"), fixed.at(0), library, platform::pxRect(1680, 300, 5400, 315))->setReadOnly(true);
    makeLabel(QStringLiteral("默认目录-02："), library, platform::pxRect(240, 780, 1440, 255));
    makeLineEdit(QStringLiteral("txtGD02"), fixed.at(1), library, platform::pxRect(1680, 720, 5400, 315))->setReadOnly(true);
    // The labels name the fields as the page's messages do.
    const auto label = [](FolderSettings::Folder folder) { return FolderSettings::info(folder).field + QStringLiteral("："); };
    makeLabel(label(FolderSettings::ZDONE), library, platform::pxRect(240, 1200, 1440, 255));
    txtZD01 = makeLineEdit(QStringLiteral("txtZD01"), settings_.folderText(FolderSettings::ZDONE), library,
                           platform::pxRect(1680, 1140, 5400, 315));

    QGroupBox* diy = makeFrame(6, QStringLiteral("DIY游戏合集-默认工程目录设置"), this, platform::pxRect(120, 3120, 11400, 1320));
    makeLabel(QLatin1Char(' ') + label(FolderSettings::MIP), diy, platform::pxRect(240, 360, 1440, 255));
    txtMip = makeLineEdit(QStringLiteral("txtMip"), settings_.folderText(FolderSettings::MIP), diy,
                          platform::pxRect(1680, 300, 5400, 315));
    makeLabel(label(FolderSettings::GCML), diy, platform::pxRect(240, 780, 1440, 255));
    txtGCML = makeLineEdit(QStringLiteral("txtGCML"), settings_.folderText(FolderSettings::GCML), diy,
                           platform::pxRect(1680, 720, 5400, 315));

    QGroupBox* download =
        makeFrame(7, QStringLiteral("下载辅助工具-默认下载目录设置"), this, platform::pxRect(120, 4560, 11400, 900));
    makeLabel(label(FolderSettings::XZML), download, platform::pxRect(240, 360, 1440, 255));
    txtXZML = makeLineEdit(QStringLiteral("txtXZML"), settings_.folderText(FolderSettings::XZML), download,
                           platform::pxRect(1680, 300, 5400, 315));

    QGroupBox* assoc = makeFrame(9, QStringLiteral("文件关联—默认设置"), this, platform::pxRect(120, 5580, 11400, 900));
    chkMip = makeCheckBox(QStringLiteral("chkMip"), QStringLiteral("*.mip"), assoc, platform::pxRect(240, 360, 1200, 300), false);
    chkFlv =
        makeCheckBox(QStringLiteral("chkFlv"), QStringLiteral("*.flv"), assoc, platform::pxRect(1560, 360, 1200, 300), false);
    chkSwf =
        makeCheckBox(QStringLiteral("chkSwf"), QStringLiteral("*.swf"), assoc, platform::pxRect(2880, 360, 1200, 300), false);

    // Boss key frame: the capture box and its button.
    Label8 = new QLabel(QStringLiteral("选择老板键："), boss);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setGeometry(platform::pxRect(240, 420, 1440, 255));
    txtLBJ = new QLineEdit(boss);
    txtLBJ->setObjectName(QStringLiteral("txtLBJ"));
    txtLBJ->setReadOnly(true);
    txtLBJ->setToolTip(QStringLiteral("直接按键盘键进行设置"));
    txtLBJ->setGeometry(platform::pxRect(1680, 360, 2400, 315));
    new KeyCapture(txtLBJ, [this](int keyCode, int shift) { txtLBJ_KeyDown(keyCode, shift); });
    cmdLBJ = commandButton(QStringLiteral("cmdLBJ"), QStringLiteral("设置"), boss, platform::pxRect(4320, 330, 975, 375));
    connect(cmdLBJ, &QAbstractButton::clicked, this, &SettingsPage::cmdLBJ_Click);
    // Only a click by the user runs the switch; start-up sets the box itself.
    connect(chkShowLBJ, &QAbstractButton::clicked, this, &SettingsPage::chkShowLBJ_Click);

    // Folder rows: reset, choose and store buttons to the right of each box.
    const auto row = [](QLineEdit* box, const char* reset, const char* select, const char* set) {
        QWidget* f = box->parentWidget();
        const auto at = [box](int left) {
            return QRect(platform::px(left), box->y() - platform::px(30), platform::px(975), platform::px(375));
        };
        return std::tuple{reset ? commandButton(QLatin1String(reset), QStringLiteral("默认"), f, at(7320)) : nullptr,
                          commandButton(QLatin1String(select), QStringLiteral("选择"), f, at(8400)),
                          commandButton(QLatin1String(set), QStringLiteral("设置"), f, at(9480))};
    };
    std::tie(cmdresetGCML, cmdSelectGCML, cmdSetGCML) = row(txtGCML, "cmdresetGCML", "cmdSelectGCML", "cmdSetGCML");
    std::tie(cmdresetMIP, cmdSelectMip, cmdSetMip) = row(txtMip, "cmdresetMIP", "cmdSelectMip", "cmdSetMip");
    std::tie(cmdresetXZML, cmdSelectXZFZ, cmdSetXZML) = row(txtXZML, "cmdresetXZML", "cmdSelectXZFZ", "cmdSetXZML");
    std::tie(std::ignore, cmdSelectZD01, cmdSetZD01) = row(txtZD01, nullptr, "cmdSelectZD01", "cmdSetZD01");

    const std::pair<SkinButton*, void (SettingsPage::*)()> handlers[] = {
        {cmdresetGCML, &SettingsPage::cmdresetGCML_Click},   {cmdresetMIP, &SettingsPage::cmdresetMIP_Click},
        {cmdresetXZML, &SettingsPage::cmdresetXZML_Click},   {cmdSelectGCML, &SettingsPage::cmdSelectGCML_Click},
        {cmdSelectMip, &SettingsPage::cmdSelectMip_Click},   {cmdSelectXZFZ, &SettingsPage::cmdSelectXZFZ_Click},
        {cmdSelectZD01, &SettingsPage::cmdSelectZD01_Click}, {cmdSetGCML, &SettingsPage::cmdSetGCML_Click},
        {cmdSetMip, &SettingsPage::cmdSetMip_Click},         {cmdSetXZML, &SettingsPage::cmdSetXZML_Click},
        {cmdSetZD01, &SettingsPage::cmdSetZD01_Click},
    };
    for (const auto& [button, handler] : handlers)
        connect(button, &QAbstractButton::clicked, this, handler);

    // Association frame.
    cmdGL = commandButton(QStringLiteral("cmdGL"), QStringLiteral("设置关联"), assoc, platform::pxRect(4320, 330, 1200, 375));
    connect(cmdGL, &QAbstractButton::clicked, this, &SettingsPage::cmdGL_Click);

    for (QWidget* w : std::initializer_list<QWidget*>{chkShowLBJ, chkMip, chkSwf, chkFlv, boss, library, diy, download, assoc})
        paintPageColour(w);
}

// ---- boss key ----

void SettingsPage::setPlainTitle(const QString& title)
{
    plainTitle_ = title;
}

void SettingsPage::showCaption()
{
    const bool withKey = settings_.bossKeyInTitle() && bossKeyHeld_;
    emit captionChanged(withKey ? BossKeySettings::titleWithKey(plainTitle_, settings_.bossKey()) : plainTitle_);
}

bool SettingsPage::grabBossKey(int modifiers, int keyCode)
{
    const bool held = hotKey_->registerHotKey(BossKeySettings::BossHotKeyId, modifiers, keyCode);
    // A refused change keeps the key held before, if there was one.
    bossKeyHeld_ = held || bossKeyHeld_;
    return held;
}

void SettingsPage::startUpBossKey()
{
    settings_.loadBossKey(platform::Registry::current());
    txtLBJ->setText(settings_.bossKey());
    chkShowLBJ->setChecked(settings_.bossKeyInTitle());

    // A key that cannot be grabbed (empty, modifiers alone) is left
    // unregistered: key code 0 would take every key. A key the system
    // refuses (no X display, Wayland, held by another program) stays out of
    // the title, which would otherwise promise a key that does nothing.
    releaseBossKey();
    const BossKeyCombination key = BossKeyText::parse(settings_.bossKey());
    if (BossKeyText::isRegistrable(key))
        grabBossKey(key.modifiers, key.keyCode);
    showCaption();
}

void SettingsPage::releaseBossKey()
{
    hotKey_->unregisterHotKey(BossKeySettings::BossHotKeyId);
    bossKeyHeld_ = false;
}

void SettingsPage::txtLBJ_KeyDown(int KeyCode, int Shift)
{
    txtLBJ->setText(BossKeyText::capture(KeyCode, Shift));
}

void SettingsPage::chkShowLBJ_Click()
{
    // The title decides, not the box: after a click the box already shows
    // the new state.
    const bool inTitle = !settings_.bossKeyInTitle();
    settings_.storeBossKeyInTitle(platform::Registry::current(), inTitle);
    chkShowLBJ->setChecked(inTitle);
    showCaption();
}

void SettingsPage::cmdLBJ_Click()
{
    const QString text = txtLBJ->text().trimmed();
    const BossKeyCombination key = BossKeyText::parse(text);
    if (!BossKeyText::isRegistrable(key)) {
        msgBox(this, BossKeyText::refusalMessage());
        return;
    }

    // The new key is grabbed before the old one goes, so a refused key
    // leaves the old one working.
    if (!grabBossKey(key.modifiers, key.keyCode)) {
        msgBox(this, BossKeySettings::registerFailedMessage(hotKey_->errorText(), bossKeyHeld_), MsgButtons::Ok,
               MsgIcon::Exclamation);
        return;
    }
    if (settings_.storeBossKey(platform::Registry::current(), txtLBJ->text()) != platform::RegStatus::Ok) {
        const BossKeyCombination old = BossKeyText::parse(settings_.bossKey());
        releaseBossKey();
        if (BossKeyText::isRegistrable(old))
            grabBossKey(old.modifiers, old.keyCode);
        showCaption();
        msgBox(this, BossKeySettings::storeFailedMessage(platform::Registry::current().failureSaid(), bossKeyHeld_),
               MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }

    showCaption();
    // Allowed, but said once here: the letter now hides the window whenever
    // it is typed, in any program.
    if (BossKeyText::isTypedKey(key))
        msgBox(this, BossKeySettings::savedTypedKeyMessage(settings_.bossKey()), MsgButtons::Ok, MsgIcon::Exclamation);
    else
        msgBox(this, BossKeySettings::savedMessage());
    // The window shows itself and goes back to the wait loop that is already
    // running: a loop of its own here would keep this handler from ever returning.
    emit bossKeySaved();
}

// ---- folder settings ----

QLineEdit* SettingsPage::folderBox(FolderSettings::Folder folder) const
{
    switch (folder) {
    case FolderSettings::GCML: return txtGCML;
    case FolderSettings::MIP: return txtMip;
    case FolderSettings::XZML: return txtXZML;
    case FolderSettings::ZDONE: break;
    }
    return txtZD01;
}

void SettingsPage::storeFolder(FolderSettings::Folder folder)
{
    if (msgBox(this, FolderSettings::question(folder), MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("询问"),
               MsgDefault::Button2)
        != MsgResult::Yes)
        return;
    // A folder that cannot be made or written is not stored, and the one
    // stored before stays in use.
    platform::Registry& registry = platform::Registry::current();
    platform::NamedText problem = FolderSettings::prepareFolder(folder, folderBox(folder)->text());
    if (problem.text().isEmpty() && settings_.storeFolder(registry, folder, folderBox(folder)->text()) != platform::RegStatus::Ok)
        problem = FolderSettings::failureMessage(registry.failureSaid());
    if (!problem.text().isEmpty()) {
        markUnstored(folder, FolderSettings::load(registry, folder).value_or(FolderSettings::info(folder).designText));
        msgBox(this, problem, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    useBoxText(folder);
    msgBox(this, FolderSettings::successMessage());
}

void SettingsPage::markUnstored(FolderSettings::Folder folder, const QString& inUse)
{
    // What the user typed stays to be mended, in colours that say it is
    // not what the program uses.
    QLineEdit* box = folderBox(folder);
    unstored_[folder] = true;
    QPalette colours = box->palette();
    colours.setColor(QPalette::Text, QColor(176, 0, 0));
    colours.setColor(QPalette::Base, QColor(255, 228, 228));
    box->setPalette(colours);
    box->setToolTip(QStringLiteral("这个目录没有保存，程序仍使用原来的目录“%1”。").arg(inUse));
    settings_.setFolderText(folder, inUse);
}

void SettingsPage::useBoxText(FolderSettings::Folder folder)
{
    QLineEdit* box = folderBox(folder);
    if (unstored_[folder]) {
        unstored_[folder] = false;
        box->setPalette(QPalette());
        box->setToolTip(QString());
    }
    settings_.setFolderText(folder, box->text());
}

void SettingsPage::chooseFolder(FolderSettings::Folder folder)
{
    // The browser opens at the folder the box names now.
    const QString chosen = qorCD::BrowseFolder(window(), FolderSettings::info(folder).browseTitle, settings_.folderPath(folder));
    if (!chosen.isEmpty())
        folderBox(folder)->setText(chosen);
}

void SettingsPage::cmdresetGCML_Click()
{
    txtGCML->setText(FolderSettings::info(FolderSettings::GCML).designText);
}
void SettingsPage::cmdresetMIP_Click()
{
    txtMip->setText(FolderSettings::info(FolderSettings::MIP).designText);
}
void SettingsPage::cmdresetXZML_Click()
{
    txtXZML->setText(FolderSettings::info(FolderSettings::XZML).designText);
}

void SettingsPage::cmdSelectGCML_Click()
{
    chooseFolder(FolderSettings::GCML);
}
void SettingsPage::cmdSelectMip_Click()
{
    chooseFolder(FolderSettings::MIP);
}
void SettingsPage::cmdSelectXZFZ_Click()
{
    chooseFolder(FolderSettings::XZML);
}
void SettingsPage::cmdSelectZD01_Click()
{
    chooseFolder(FolderSettings::ZDONE);
}

void SettingsPage::cmdSetGCML_Click()
{
    storeFolder(FolderSettings::GCML);
}
void SettingsPage::cmdSetMip_Click()
{
    storeFolder(FolderSettings::MIP);
}
void SettingsPage::cmdSetXZML_Click()
{
    storeFolder(FolderSettings::XZML);
}
void SettingsPage::cmdSetZD01_Click()
{
    storeFolder(FolderSettings::ZDONE);
}

// ---- file associations ----

void SettingsPage::readAssociations()
{
    // Read again on every visit, from what the desktop really uses: a box is
    // ticked only while the desktop opens the type with this very program
    // (another program made the default, or this one moved, unticks it).
    const XdgAssociations desktop = XdgAssociations::forCurrentUser();
    const std::pair<QString, QCheckBox*> boxes[] = {
        {QStringLiteral(".mip"), chkMip}, {QStringLiteral(".flv"), chkFlv}, {QStringLiteral(".swf"), chkSwf}};
    for (const auto& [extension, box] : boxes)
        box->setChecked(desktop.isAssociated(extension));
}

void SettingsPage::cmdGL_Click()
{
    if (msgBox(this, FileAssociations::question(), MsgButtons::YesNo, MsgIcon::None, QString(), MsgDefault::Button2)
        != MsgResult::Yes)
        return;
    platform::Registry& registry = platform::Registry::current();
    XdgAssociations xdg = XdgAssociations::forCurrentUser();
    const QCheckBox* boxes[] = {chkMip, chkFlv, chkSwf};
    QStringList problems;
    // Only ticked types are written; an unticked one keeps whatever
    // association it has, this program's included.
    for (int i = 0; i < 3; ++i) {
        if (!boxes[i]->isChecked())
            continue;
        const QString problem = FileAssociations::associate(registry, xdg, FileAssociations::types().at(i));
        if (!problem.isEmpty())
            problems << problem;
    }
    if (!problems.isEmpty())
        msgBox(this, FileAssociations::failureMessage(problems.join(QLatin1Char('\n'))), MsgButtons::Ok, MsgIcon::Exclamation);
}

} // namespace mipo::app
