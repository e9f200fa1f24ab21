#pragma once

#include "platform/Registry.h"

#include <QString>
#include <utility>
#include <vector>

namespace mipo::app {

// What start-up makes of the stored boss-key values: the key text to show and
// register, whether the title carries it, and the values to write back (in
// order) so that store, check box and title agree.
struct BossKeyStartup {
    QString keyText;
    bool show = false;
    std::vector<std::pair<QString, QString>> writes; // value name, value

    bool operator==(const BossKeyStartup&) const = default;
};

class BossKeySettings {
public:
    static constexpr int BossHotKeyId = 0xBFFF;

    static QString defaultKey() { return QStringLiteral("Alt+A"); }
    static QString showValueName() { return QStringLiteral("showLBJ"); }
    static QString keyValueName() { return QStringLiteral("kjjLBJ"); }

    // The decision alone, from the two reads. kjjLBJ only matters when
    // showLBJ was found or could not be read: a missing showLBJ means a first
    // run, which resets the key to the default whatever was stored.
    static BossKeyStartup decide(const platform::RegValue& showLBJ, const platform::RegValue& kjjLBJ);
    // Reads both values, decides and writes back. Write failures are not
    // fatal at start-up: the window still comes up with what was decided.
    static BossKeyStartup startUp(platform::Registry& registry);

    // The window title with the key shown after it.
    static QString titleWithKey(const QString& plainTitle, const QString& keyText);

    static QString savedMessage() { return QStringLiteral("老板键设置成功！"); }
    // The same for a key typed in text (BossKeyText::isTypedKey), with the
    // warning that comes with it.
    static QString savedTypedKeyMessage(const QString& keyText)
    {
        return savedMessage() + QStringLiteral("\n注意：在任何程序中按下“") + keyText
            + QStringLiteral("”键都会隐藏本窗口，打字时也一样。");
    }
    // A failed save says what works afterwards: the key held before, or,
    // in a window that held none (another program took it first), no key.
    // why: the settings file and why it could not be written (platform::Registry::failureSaid).
    static platform::NamedText storeFailedMessage(const platform::NamedText& why, bool oldKeyHeld)
    {
        return failedMessage(platform::NamedText(why).say(QStringLiteral("，")), oldKeyHeld);
    }
    static platform::NamedText registerFailedMessage(const QString& reason, bool oldKeyHeld)
    {
        return failedMessage(reason, oldKeyHeld);
    }

private:
    static platform::NamedText failedMessage(const platform::NamedText& reason, bool oldKeyHeld)
    {
        return platform::NamedText(QStringLiteral("老板键设置失败："))
            .add(reason)
            .say(oldKeyHeld ? QStringLiteral("原来的老板键仍然有效！") : QStringLiteral("目前没有注册老板键！"));
    }
};

} // namespace mipo::app
