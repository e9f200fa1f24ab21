/*
 * Works out the boss-key values at start-up from two registry reads and writes the outcome back.
 * decide() only computes, startUp() adds the reads and writes, and titleWithKey() builds the title
 * text.
 */
#include "app/settings/BossKeySettings.h"

#include "app/settings/BossKeyText.h"
#include "app/settings/FolderSettings.h"

namespace mipo::app {

using platform::RegStatus;
using platform::RegValue;

BossKeyStartup BossKeySettings::decide(const RegValue& showLBJ, const RegValue& kjjLBJ)
{
    BossKeyStartup result;
    QString key;
    // First run: both values get defaults, and showLBJ also gets the final write below, so it is
    // written twice.
    if (showLBJ.status == RegStatus::NotFound) {
        result.writes.emplace_back(showValueName(), QStringLiteral("true"));
        result.writes.emplace_back(keyValueName(), defaultKey());
        key = defaultKey();
        result.show = true;
    } else {
        // A showLBJ that exists but cannot be read counts as false; a kjjLBJ read that fails
        // without being NotFound leaves the key empty.
        result.show = showLBJ.ok() && showLBJ.value == QLatin1String("true");
        if (kjjLBJ.status == RegStatus::NotFound) {
            result.writes.emplace_back(keyValueName(), defaultKey());
            key = defaultKey();
        } else if (kjjLBJ.ok()) {
            key = kjjLBJ.value;
        }
    }
    result.keyText = BossKeyText::normalise(key);
    // Always the last write, so the stored showLBJ ends up matching show; a stored TRUE, for
    // example, fails the case-sensitive test and is rewritten as false.
    result.writes.emplace_back(showValueName(), result.show ? QStringLiteral("true") : QStringLiteral("false"));
    return result;
}

BossKeyStartup BossKeySettings::startUp(platform::Registry& registry)
{
    const RegValue show = registry.RegRead(FolderSettings::registryPath(showValueName()));
    const RegValue key = registry.RegRead(FolderSettings::registryPath(keyValueName()));
    BossKeyStartup result = decide(show, key);
    for (const auto& [name, value] : result.writes)
        registry.RegWrite(FolderSettings::registryPath(name), value);
    return result;
}

QString BossKeySettings::titleWithKey(const QString& plainTitle, const QString& keyText)
{
    // Seven ideographic spaces (U+3000) separate the title from the key, which is followed by a
    // fixed caption.
    return plainTitle + QString(7, QChar(0x3000)) + keyText + QStringLiteral("：老板键(隐藏窗体)");
}

} // namespace mipo::app
