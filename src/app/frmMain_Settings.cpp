// Settings page and boss key.
#include "app/frmMain.h"

#include "app/settings/BossKeySettings.h"
#include "app/settings/BossKeyText.h"
#include "app/settings/FileAssociations.h"
#include "app/settings/FolderSettings.h"
#include "app/Skin.h"
#include "app/SkinButton.h"
#include "app/settings/XdgAssociations.h"
#include "app/qorCD.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/gui/HotKey.h"
#include "platform/gui/HotKeyQueue.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace mipo::app {

using platform::MsgButtons;
using platform::MsgDefault;
using platform::MsgIcon;
using platform::MsgResult;
using platform::msgBox;

namespace {

// Turns every key press in the capture box into a KeyDown call; Tab still
// moves the focus on.
class KeyCapture : public QObject {
public:
    // The filter is a child of the box, so it is destroyed with it. Because it installs itself,
    // constructing it is all a caller does.
    KeyCapture(QLineEdit* box, std::function<void(int, int)> keyDown)
        : QObject(box)
        , keyDown_(std::move(keyDown))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Every other event type reaches the box untouched.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Backtab pass through so the focus can still leave the box.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Keep Alt+letter and the like from being taken as shortcuts.
            event->accept();
            return true;
        }
        // A key press is turned into a virtual key code and a shift mask and is swallowed, so the
        // read-only box never receives it.
        keyDown_(BossKeyText::virtualKeyFromQt(key->key(), key->modifiers()),
                 BossKeyText::shiftMaskFromQt(key->key(), key->modifiers()));
        return true;
    }

private:
    // Called once per captured key press with the virtual key code and the shift mask.
    std::function<void(int, int)> keyDown_;
};

SkinButton* commandButton(const QString& name, const QString& caption, QWidget* parent, const QRect& geometry)
{
    auto* b = new SkinButton(SkinButton::Look::Command, caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    return b;
}

QString registryPathOf(const QString& valueName)
{
    return FolderSettings::registryPath(valueName);
}

} // namespace

// Settings-page state that frmMain holds behind a shared pointer; it owns the boss-key grabber.
struct frmMain::SettingsPage {
    std::unique_ptr<platform::HotKey> hotKey;
};

void frmMain::setupSettingsPage()
{
    // Must run after buildSettingsPanel, since it finds frames through the parents of chkShowLBJ,
    // the folder boxes and chkMip. It must also run before startUpBossKey, which uses the hot key
    // without a null check.
    settingsPage_ = std::make_shared<SettingsPage>();
    settingsPage_->hotKey = platform::HotKey::create();
    // A press reaches the wait loop the way the system's hot-key message would.
    connect(settingsPage_->hotKey.get(), &platform::HotKey::pressed, this,
            [this](int id) { platform::HotKeyQueue::post(this, id); });

    // Boss key frame.
    QWidget* boss = chkShowLBJ->parentWidget();
    // The key row uses the Frame0 line below the caption: label at 240, key box at 1680, set
    // button at 4320.
    Label8 = new QLabel(QStringLiteral("选择老板键："), boss);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setGeometry(Skin::rect(240, 420, 1440, 255));
    txtLBJ = new QLineEdit(boss);
    txtLBJ->setObjectName(QStringLiteral("txtLBJ"));
    // Read-only, so only KeyCapture, through txtLBJ_KeyDown, writes the key text.
    txtLBJ->setReadOnly(true);
    txtLBJ->setToolTip(QStringLiteral("直接按键盘键进行设置"));
    txtLBJ->setGeometry(Skin::rect(1680, 360, 2400, 315));
    new KeyCapture(txtLBJ, [this](int keyCode, int shift) { txtLBJ_KeyDown(keyCode, shift); });
    cmdLBJ = commandButton(QStringLiteral("cmdLBJ"), QStringLiteral("设置"), boss, Skin::rect(4320, 330, 975, 375));
    connect(cmdLBJ, &QAbstractButton::clicked, this, &frmMain::cmdLBJ_Click);
    // Only a click by the user runs the switch; start-up sets the box itself.
    connect(chkShowLBJ, &QAbstractButton::clicked, this, &frmMain::chkShowLBJ_Click);

    // Folder rows: reset, choose and store buttons to the right of each box.
    const auto row = [](QLineEdit* box, const char* reset, const char* select, const char* set) {
        // Buttons are placed from the box's current y. A 375-high button starting 30 above a
        // 315-high box shares the box's centre: box 300 to 615 and button 270 to 645 both centre
        // at 457.5 in design units.
        QWidget* frame = box->parentWidget();
        const auto at = [box](int left) {
            return QRect(Skin::px(left), box->y() - Skin::px(30), Skin::px(975), Skin::px(375));
        };
        // The tuple order is reset, select, store. A null reset name yields no reset button.
        return std::tuple{
            reset ? commandButton(QLatin1String(reset), QStringLiteral("默认"), frame, at(7320)) : nullptr,
            commandButton(QLatin1String(select), QStringLiteral("选择"), frame, at(8400)),
            commandButton(QLatin1String(set), QStringLiteral("设置"), frame, at(9480))};
    };
    std::tie(cmdresetGCML, cmdSelectGCML, cmdSetGCML) = row(txtGCML, "cmdresetGCML", "cmdSelectGCML", "cmdSetGCML");
    std::tie(cmdresetMIP, cmdSelectMip, cmdSetMip) = row(txtMip, "cmdresetMIP", "cmdSelectMip", "cmdSetMip");
    std::tie(cmdresetXZML, cmdSelectXZFZ, cmdSetXZML) = row(txtXZML, "cmdresetXZML", "cmdSelectXZFZ", "cmdSetXZML");
    // std::ignore drops the empty reset slot of the custom folder.
    std::tie(std::ignore, cmdSelectZD01, cmdSetZD01) = row(txtZD01, nullptr, "cmdSelectZD01", "cmdSetZD01");

    // Eleven buttons, four folders times three minus the custom folder's missing reset, each tied
    // to its own member handler.
    const std::pair<SkinButton*, void (frmMain::*)()> handlers[] = {
        {cmdresetGCML, &frmMain::cmdresetGCML_Click},   {cmdresetMIP, &frmMain::cmdresetMIP_Click},
        {cmdresetXZML, &frmMain::cmdresetXZML_Click},   {cmdSelectGCML, &frmMain::cmdSelectGCML_Click},
        {cmdSelectMip, &frmMain::cmdSelectMip_Click},   {cmdSelectXZFZ, &frmMain::cmdSelectXZFZ_Click},
        {cmdSelectZD01, &frmMain::cmdSelectZD01_Click}, {cmdSetGCML, &frmMain::cmdSetGCML_Click},
        {cmdSetMip, &frmMain::cmdSetMip_Click},         {cmdSetXZML, &frmMain::cmdSetXZML_Click},
        {cmdSetZD01, &frmMain::cmdSetZD01_Click},
    };
    for (const auto& [button, handler] : handlers)
        connect(button, &QAbstractButton::clicked, this, handler);

    // Association frame.
    cmdGL = commandButton(QStringLiteral("cmdGL"), QStringLiteral("设置关联"), chkMip->parentWidget(),
                          Skin::rect(4320, 330, 1200, 375));
    // cmdGL is wired here because it only exists once setupSettingsPage has added it to the
    // association frame.
    connect(cmdGL, &QAbstractButton::clicked, this, &frmMain::cmdGL_Click);
}

// ---- boss key ----

void frmMain::startUpBossKey()
{
    // The box, qorLBJ and the tick are all set from one registry read, so they start out in
    // agreement.
    const BossKeyStartup decided = BossKeySettings::startUp(platform::Registry::current());
    txtLBJ->setText(decided.keyText);
    qorLBJ = decided.keyText;
    chkShowLBJ->setChecked(decided.show);
    // The caption carries the key only when the stored show flag is set.
    qorCaption->setText(decided.show ? BossKeySettings::titleWithKey(qorTitle, qorLBJ) : qorTitle);

    // A key that cannot be grabbed (empty, modifiers alone) is left
    // unregistered: key code 0 would take every key.
    const BossKeyCombination key = BossKeyText::parse(qorLBJ);
    if (BossKeyText::isRegistrable(key))
        settingsPage_->hotKey->registerHotKey(BossKeySettings::BossHotKeyId, key.modifiers, key.keyCode);
}

void frmMain::releaseBossKey()
{
    // Both pointers are checked, so releasing is harmless before setup or after the grabber is
    // gone.
    if (settingsPage_ && settingsPage_->hotKey)
        settingsPage_->hotKey->unregisterHotKey(BossKeySettings::BossHotKeyId);
}

void frmMain::txtLBJ_KeyDown(int KeyCode, int Shift)
{
    // Only the shown text changes; nothing is grabbed or stored until cmdLBJ_Click.
    txtLBJ->setText(BossKeyText::capture(KeyCode, Shift));
}

void frmMain::chkShowLBJ_Click()
{
    // The title decides, not the box: after a click the box already shows
    // the new state.
    platform::Registry& registry = platform::Registry::current();
    // Example: a caption equal to the plain title means the key was hidden, so "true" is written,
    // the box is ticked and the key is appended.
    if (qorCaption->text() == qorTitle) {
        registry.RegWrite(registryPathOf(BossKeySettings::showValueName()), QStringLiteral("true"));
        chkShowLBJ->setChecked(true);
        qorCaption->setText(BossKeySettings::titleWithKey(qorTitle, qorLBJ));
    } else {
        registry.RegWrite(registryPathOf(BossKeySettings::showValueName()), QStringLiteral("false"));
        chkShowLBJ->setChecked(false);
        qorCaption->setText(qorTitle);
    }
}

void frmMain::cmdLBJ_Click()
{
    // The trimmed text is what gets parsed and what is written to the registry.
    const QString text = txtLBJ->text().trimmed();
    const BossKeyCombination key = BossKeyText::parse(text);
    if (!BossKeyText::isRegistrable(key)) {
        msgBox(BossKeyText::refusalMessage());
        return;
    }

    // The new key is grabbed before the old one goes, so a refused key
    // leaves the old one working.
    platform::HotKey& hotKey = *settingsPage_->hotKey;
    // On refusal the grabber's error text goes into the message, and nothing is stored.
    if (!hotKey.registerHotKey(BossKeySettings::BossHotKeyId, key.modifiers, key.keyCode)) {
        msgBox(BossKeySettings::registerFailedMessage(hotKey.errorText()));
        return;
    }
    if (platform::Registry::current().RegWrite(registryPathOf(BossKeySettings::keyValueName()), text) !=
        platform::RegStatus::Ok) {
        // If the registry write fails, the grab is put back to match the stored key: the old key
        // is registered again, or the grab is released when the old key cannot be grabbed.
        const BossKeyCombination old = BossKeyText::parse(qorLBJ);
        if (BossKeyText::isRegistrable(old))
            hotKey.registerHotKey(BossKeySettings::BossHotKeyId, old.modifiers, old.keyCode);
        else
            hotKey.unregisterHotKey(BossKeySettings::BossHotKeyId);
        msgBox(BossKeySettings::storeFailedMessage());
        return;
    }

    // qorLBJ changes only after both the grab and the store succeed.
    qorLBJ = txtLBJ->text();
    // The caption is refreshed only when it currently shows a key.
    if (qorCaption->text() != qorTitle)
        qorCaption->setText(BossKeySettings::titleWithKey(qorTitle, qorLBJ));
    msgBox(BossKeySettings::savedMessage());
    show();
    // Back to the wait loop that is already running: a loop of its own here
    // would keep this handler from ever returning.
}

// ---- folder settings ----

namespace {

void storeFolder(FolderSettings::Folder folder, const QLineEdit* box)
{
    const FolderSettings::Info& info = FolderSettings::info(folder);
    // Button2 is the default, so Enter answers no. Any answer but yes returns before storing.
    if (msgBox(info.question, MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("询问"), MsgDefault::Button2) !=
        MsgResult::Yes)
        return;
    // Exactly one message follows, either success or an exclamation for failure.
    if (FolderSettings::store(platform::Registry::current(), folder, box->text()) == platform::RegStatus::Ok)
        msgBox(FolderSettings::successMessage());
    else
        msgBox(FolderSettings::failureMessage(), MsgButtons::Ok, MsgIcon::Exclamation);
}

void chooseFolder(QWidget* owner, FolderSettings::Folder folder, QLineEdit* box)
{
    // An empty result, as from a cancelled dialog, leaves the box unchanged.
    const QString chosen = qorCD::BrowseFolder(owner, FolderSettings::info(folder).browseTitle);
    if (!chosen.isEmpty())
        box->setText(chosen);
}

} // namespace

// Reset only rewrites the box with the design text; nothing is stored until the matching set
// button is clicked.
void frmMain::cmdresetGCML_Click() { txtGCML->setText(FolderSettings::info(FolderSettings::GCML).designText); }
void frmMain::cmdresetMIP_Click() { txtMip->setText(FolderSettings::info(FolderSettings::MIP).designText); }
void frmMain::cmdresetXZML_Click() { txtXZML->setText(FolderSettings::info(FolderSettings::XZML).designText); }

void frmMain::cmdSelectGCML_Click() { chooseFolder(this, FolderSettings::GCML, txtGCML); }
void frmMain::cmdSelectMip_Click() { chooseFolder(this, FolderSettings::MIP, txtMip); }
// The XZFZ select button fills the download folder box, the XZML one.
void frmMain::cmdSelectXZFZ_Click() { chooseFolder(this, FolderSettings::XZML, txtXZML); }
void frmMain::cmdSelectZD01_Click() { chooseFolder(this, FolderSettings::ZDONE, txtZD01); }

// Each set button asks for confirmation, then stores its own box's current text.
void frmMain::cmdSetGCML_Click() { storeFolder(FolderSettings::GCML, txtGCML); }
void frmMain::cmdSetMip_Click() { storeFolder(FolderSettings::MIP, txtMip); }
void frmMain::cmdSetXZML_Click() { storeFolder(FolderSettings::XZML, txtXZML); }
void frmMain::cmdSetZD01_Click() { storeFolder(FolderSettings::ZDONE, txtZD01); }

// ---- file associations ----

void frmMain::cmdGL_Click()
{
    // The confirmation defaults to no; any answer but yes changes nothing.
    if (msgBox(FileAssociations::question(), MsgButtons::YesNo, MsgIcon::None, QString(), MsgDefault::Button2) !=
        MsgResult::Yes)
        return;
    platform::Registry& registry = platform::Registry::current();
    XdgAssociations xdg = XdgAssociations::forCurrentUser();
    const QCheckBox* boxes[] = {chkMip, chkFlv, chkSwf};
    QStringList problems;
    // Walks the first three types by index in step with chkMip, chkFlv and chkSwf, so types() must
    // list .mip, .flv and .swf first, in that order.
    for (int i = 0; i < 3; ++i) {
        const FileAssociations::Type& type = FileAssociations::types().at(i);
        QString problem;
        // A ticked box associates the type. An unticked box dissociates it only when it is
        // currently ours, and otherwise does nothing.
        if (boxes[i]->isChecked())
            problem = FileAssociations::associate(registry, xdg, type);
        else if (FileAssociations::isAssociated(registry, type))
            // The page showed this type as ours and the user took the tick away.
            problem = FileAssociations::dissociate(registry, xdg, type);
        // Problems are collected so that one failing type does not stop the others.
        if (!problem.isEmpty())
            problems << problem;
    }
    // All problems go into one message, one per line; when every type succeeds, nothing is shown.
    if (!problems.isEmpty())
        msgBox(FileAssociations::failureMessage(problems.join(QLatin1Char('\n'))), MsgButtons::Ok, MsgIcon::Exclamation);
}

} // namespace mipo::app
